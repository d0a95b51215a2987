/*
 * Checks how TLaunchArguments::Decide sorts a command line into opening the window, command-line
 * mode, or a sound request for a running window. Each TLaunchCase pairs the arguments with the
 * mode, files, play-sound flag and sound that Decide must give. The parameterized test passes
 * every case through Decide and compares all four fields. Cases show by name in test output
 * through PrintTo and CaseName.
 */
#include "cli/LaunchArguments.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// One row of the table. PlaySound and Sound default to false and empty, so rows that do not reach
// a running window can leave them out.
struct TLaunchCase
{
    const char *Name;
    QStringList Arguments;
    bool CommandLineMode;
    // The expected files, in order: the window gets them exactly as given, even ones that do not
    // exist.
    QStringList Files;
    bool PlaySound = false;
    // The expected sound. It stays empty when --play-sound has no value after it, or more than
    // one.
    QString Sound = {};
};

// The case's name in ctest's list instead of its bytes.
void PrintTo(const TLaunchCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class LaunchArguments : public ::testing::TestWithParam<TLaunchCase>
{};

TEST_P(LaunchArguments, DecideBetweenWindowAndCommandLineMode)
{
    const TLaunchCase &c = GetParam();
    const TLaunchArguments launch = TLaunchArguments::Decide(c.Arguments);
    EXPECT_EQ(launch.CommandLineMode, c.CommandLineMode);
    EXPECT_EQ(launch.Files, c.Files);
    EXPECT_EQ(launch.PlaySound, c.PlaySound);
    EXPECT_EQ(launch.Sound, c.Sound);
}

// An apostrophe, a dollar sign, an en dash and non-ASCII letters in one path show that names pass
// through Decide untouched.
const QString Song = QStringLiteral("/music/it's $5 – Grüße.mp3");

// Per the rows: any option switches to command-line mode and empties the file list, even after the
// files or as "--". A lone dash, or a dash that does not begin the argument, stays a file name.
// --play-sound never turns on command-line mode, whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LaunchArguments,
    ::testing::Values(TLaunchCase{"none opens the window", {}, false, {}},
                      TLaunchCase{"files only open the window with them in order",
                                  {Song, QStringLiteral("b.wav"), QStringLiteral("a.wav")},
                                  false,
                                  {Song, QStringLiteral("b.wav"), QStringLiteral("a.wav")}},
                      // Reported by the window, which adds the rest.
                      TLaunchCase{"a missing file still opens the window",
                                  {QStringLiteral("/nonexistent/x.mp3"), QStringLiteral("notes.txt")},
                                  false,
                                  {QStringLiteral("/nonexistent/x.mp3"), QStringLiteral("notes.txt")}},
                      TLaunchCase{"an option alone", {QStringLiteral("--help")}, true, {}},
                      TLaunchCase{
                          "options with inputs", {QStringLiteral("--effect"), QStringLiteral("Robot"), Song}, true, {}},
                      TLaunchCase{"an option after the files", {Song, QStringLiteral("-V")}, true, {}},
                      TLaunchCase{"the end of options", {QStringLiteral("--"), Song}, true, {}},
                      TLaunchCase{"a lone dash is a file name", {QStringLiteral("-")}, false, {QStringLiteral("-")}},
                      TLaunchCase{"a dash inside a name is a file name",
                                  {QStringLiteral("./-take-1.wav")},
                                  false,
                                  {QStringLiteral("./-take-1.wav")}},
                      TLaunchCase{"a slot to the running window",
                                  {QStringLiteral("--play-sound"), QStringLiteral("12")},
                                  false,
                                  {},
                                  true,
                                  QStringLiteral("12")},
                      TLaunchCase{"a file to the running window", {QStringLiteral("--play-sound"), Song}, false, {},
                                  true, Song},
                      TLaunchCase{"a sound request without its sound", {QStringLiteral("--play-sound")}, false, {},
                                  true},
                      TLaunchCase{"a sound request with more",
                                  {QStringLiteral("--play-sound"), QStringLiteral("1"), QStringLiteral("2")},
                                  false,
                                  {},
                                  true}),
    CaseName<TLaunchCase>);

} // namespace
