// Every mode of the command line that needs the sound server, with none
// running or one that takes the connection and never answers: one bounded
// wait, the same words in one line, exit 1, and nothing left behind.

#include "audio/PulseClient.h"
#include "support/SoundInputs.h"
#include "support/TestFolder.h"
#include "support/UnansweringSoundServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace {

// One command-line mode that needs the sound server. PrintTo gives its name in gtest output.
struct TModeCase
{
    const char *Name;
    QStringList Arguments; // "@in" a sound file, "@out" where a recording would go
    friend void PrintTo(const TModeCase &ACase, std::ostream *AOut) { *AOut << ACase.Name; }
};

using TOutOfReachCase = std::tuple<TModeCase, TUnreachableCase>;

// The instance name joins the mode's name and the server case's name with an underscore.
std::string OutOfReachCaseName(const ::testing::TestParamInfo<TOutOfReachCase> &AInfo)
{
    return std::string(std::get<0>(AInfo.param).Name) + "_" + std::get<1>(AInfo.param).Name;
}

class SoundServerOutOfReach : public ::testing::TestWithParam<TOutOfReachCase>
{};

TEST_P(SoundServerOutOfReach, SaysSoInOneLineAfterOneBoundedWait)
{
    const auto &[mode, server] = GetParam();
    // Asks for a server in the case's listening state, then checks it really ended up in that
    // state.
    const TUnansweringSoundServer unreachable(server.Listening);
    ASSERT_EQ(unreachable.Listening(), server.Listening);
    const TTestFolder folder;
    const QString input = folder.FilePath(QStringLiteral("tone.wav"));
    // The input is real, so Preview fails at the server and not at a missing file.
    ASSERT_TRUE(SoundInputs::Make(input, 0.5));
    const QString output = folder.FilePath(QStringLiteral("Recording.wav"));
    QStringList arguments = mode.Arguments;
    // Fills the placeholders with this run's paths.
    arguments.replaceInStrings(QStringLiteral("@in"), input).replaceInStrings(QStringLiteral("@out"), output);
    QProcess tonara;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.FilePath(QStringLiteral("data")));
    tonara.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    tonara.start(QStringLiteral(TONARA_EXECUTABLE), arguments);
    // Eight answer timeouts keep a hang from blocking the run. The real limit is the check on
    // tookMs.
    const bool ended = tonara.waitForFinished(TPulseClient::AnswerTimeoutMs * 8);
    const qint64 tookMs = clock.elapsed();
    if (!ended) {
        tonara.kill();
        tonara.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still waiting";
    EXPECT_LT(tookMs, TPulseClient::AnswerTimeoutMs + 3000);
    EXPECT_EQ(tonara.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tonara.exitCode(), 1);
    const QByteArray error = tonara.readAllStandardError().trimmed();
    // After trimming, the message must be a single line.
    EXPECT_FALSE(error.contains('\n')) << error.toStdString();
    // endsWith lets the message carry a prefix before the server case's words.
    EXPECT_TRUE(error.endsWith(server.Message)) << error.toStdString();
    // No recording file is left behind at the output path.
    EXPECT_FALSE(QFileInfo::exists(output));
}

// Every mode runs against every unreachable-server case.
INSTANTIATE_TEST_SUITE_P(
    Modes, SoundServerOutOfReach,
    ::testing::Combine(::testing::Values(TModeCase{"Record", {"--record", "1", "--output", "@out"}},
                                         TModeCase{"Preview", {"--preview", "--effect", "Robot", "@in"}},
                                         TModeCase{"Live", {"--live", "--effect", "Robot"}},
                                         TModeCase{"LiveToMicrophone", {"--live", "--effect", "Robot", "--to", "mic"}}),
                       ::testing::ValuesIn(UnreachableCases)),
    OutOfReachCaseName);

} // namespace
