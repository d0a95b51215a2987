// The command-line mode of the real tonara executable, with the real ffmpeg,
// on short sounds the tests generate in folders whose names carry blanks,
// quotes, '$' and non-ASCII letters.

#include "effects/EffectChoice.h"
#include "effects/SoundFileHasSamples.h"
#include "identity/AppIdentity.h"
#include "platform/CommandLine.h"
#include "platform/RestartScript.h"
#include "support/CaseName.h"
#include "support/SoundInputs.h"
#include "support/ToolRun.h"
#include "support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/QtPrinters.h"

namespace {

// A name no shell and no command-line split may touch.
const QString AwkwardName = QStringLiteral("it's \"a\" $HOME & ü");

// The process ids of the children of APid, over all of its threads.
QList<qint64> ChildrenOf(qint64 APid)
{
    // Reads every thread's /proc/<pid>/task/<tid>/children file, because Linux lists a child under
    // the thread that started it. Reading only the main thread's file would miss children started
    // from other threads.
    QList<qint64> children;
    // If APid has already exited, /proc has no such folder. entryList is then empty and the result
    // is an empty list, which callers treat as no child yet.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(APid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        // A file that cannot be opened, as when a thread ends between listing and reading, is
        // skipped. Pids are separated by blanks, so empty pieces are dropped: "812 813 " gives 812
        // and 813.
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &pid : file.readAll().split(' '))
                if (!pid.trimmed().isEmpty())
                    children.append(pid.trimmed().toLongLong());
    }
    // Pids come thread by thread in file order. A caller that wants one child takes the first, and
    // a caller that counts compares the size.
    return children;
}

// Each test gets a fresh FHome and FTonara. The static Inputs is shared by all tests of one suite.
class CommandLineMode : public ::testing::Test
{
protected:
    // gtest calls this once per suite, and every suite derived from this fixture calls it again,
    // so Inputs is made anew after the previous suite freed it. The second argument matches the
    // lengths probed later: 2 for the short inputs, 20 for long.wav. A failing ASSERT returns from
    // here early, and later files are then not made.
    static void SetUpTestSuite()
    {
        Inputs = new QTemporaryDir;
        ASSERT_TRUE(Inputs->isValid());
        // Every input lives in this folder, so each input path carries blanks, quotes, '$', '&'
        // and a non-ASCII letter.
        ASSERT_TRUE(QDir(Inputs->path()).mkdir(AwkwardName));
        ASSERT_TRUE(SoundInputs::Make(Input(QStringLiteral("tone.wav")), 2));
        ASSERT_TRUE(SoundInputs::Make(Input(QStringLiteral("voice.mp3")), 2));
        // The awkward name is also the file's base name, so quoting is tested in both the folder
        // and the file name.
        ASSERT_TRUE(SoundInputs::Make(Input(AwkwardName + QStringLiteral(".wav")), 2));
        ASSERT_TRUE(SoundInputs::Make(Input(QStringLiteral("long.wav")), 20));
        QFile bad(Input(QStringLiteral("bad.voice")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("Tonara voice 1\npitch=20\n");
    }

    // Frees the folder with every input in it. Resetting the pointer lets the next suite's
    // SetUpTestSuite start from null.
    static void TearDownTestSuite()
    {
        delete Inputs;
        Inputs = nullptr;
    }

    // An input sound, in a folder whose name is awkward too.
    static QString Input(const QString &AName) { return Inputs->filePath(AwkwardName + QLatin1Char('/') + AName); }

    // Where the tests look for tonara's work file under this test's home. RunWithBytes sets
    // XDG_DATA_HOME to FHome/data, the parent of this path. The trailing slash lets WorkFileHere
    // append a file name directly.
    QString DataFolder() const { return FHome.filePath(QStringLiteral("data/Quillaby/Tonara/")); }
    QString WorkFileHere() const { return DataFolder() + QStringLiteral("output.wav"); }
    // Relies on SetUp having made the out folder.
    QString Out(const QString &AName) const { return FHome.filePath(QStringLiteral("out/") + AName); }

    // FHome is a new temporary folder for each test, so mkdir of out cannot find it already there.
    // EnvironmentWithHome builds tonara's environment from that folder, and RunProgram and start
    // use it later.
    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        ASSERT_TRUE(QDir(FHome.path()).mkdir(QStringLiteral("out")));
        FTonara.setProcessEnvironment(EnvironmentWithHome(FHome));
    }

    // Runs tonara to its end through RunProgram with FTonara's environment and working folder,
    // passing 120000 as the limit. Tests compare the returned ExitCode, Out and Err whole.
    TToolResult Tonara(const QStringList &AArguments)
    {
        return RunProgram(FTonara, QStringLiteral(TONARA_EXECUTABLE), AArguments, 120000);
    }

    // Starts tonara and returns once it has started its tool.
    qint64 StartAndWaitForTool(const QStringList &AArguments)
    {
        // waitForStarted only says the program was launched. The tool child appears later, so the
        // loop below polls for it.
        FTonara.start(QStringLiteral(TONARA_EXECUTABLE), AArguments);
        EXPECT_TRUE(FTonara.waitForStarted(10000));
        // Gives up after 30000 ms, or sooner if tonara stops running. A tonara that fails before
        // starting a tool therefore cannot hang the test.
        const QDeadlineTimer deadline(30000);
        QList<qint64> children;
        // /proc has no notice for a new child: look again until it is there.
        while (children.isEmpty() && !deadline.hasExpired() && FTonara.state() == QProcess::Running) {
            QTest::qWait(20);
            children = ChildrenOf(FTonara.processId());
        }
        // value(0, 0) yields the first child's pid, or 0 when none appeared; callers assert it is
        // not 0.
        return children.value(0, 0);
    }

    // Made by SetUpTestSuite and deleted by TearDownTestSuite; null between suites.
    static QTemporaryDir *Inputs;
    QTemporaryDir FHome;
    // Reused inside loops: once waitForFinished has returned it is not running and can be started
    // again.
    QProcess FTonara;
};

QTemporaryDir *CommandLineMode::Inputs = nullptr;

TEST_F(CommandLineMode, ListsTheEffectsInListOrder)
{
    // The expected text is each preset's Item on its own line, in EffectPresets' order.
    QString expected;
    for (const TEffectPreset &preset : EffectPresets())
        expected += QString::fromUtf8(preset.Item) + QLatin1Char('\n');
    const TToolResult result = Tonara({QStringLiteral("--list-effects")});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, expected);
    // Also pins the count at 14 lines, so adding or removing a preset makes this check fail until
    // the number is changed.
    EXPECT_EQ(result.Out.count(QLatin1Char('\n')), 14);
    // Listing writes nothing to standard error.
    EXPECT_EQ(result.Err, QString());
}

TEST_F(CommandLineMode, HelpAndVersion)
{
    const TToolResult help = Tonara({QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: tonara VOICE "))) << help.Out.toStdString();
    // The short form must print exactly the same text as --help.
    EXPECT_EQ(Tonara({QStringLiteral("-h")}).Out, help.Out);

    const TToolResult version = Tonara({QStringLiteral("--version")});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, QStringLiteral("Tonara 1.0\n"));
    // Printing help or version must not create the data folder.
    EXPECT_FALSE(QFileInfo::exists(DataFolder())) << "printing creates nothing";
}

TEST_F(CommandLineMode, PrintsTheCommandOfEachInputAndRunsNothing)
{
    const QString awkward = Input(AwkwardName + QStringLiteral(".wav"));
    // This file is never made. Printing must not check that inputs exist, so a line is still
    // expected for it.
    const QString missing = Inputs->filePath(QStringLiteral("not there $x.mp3"));
    // The effect is typed in lower case and the tempo in the "--tempo=3" form; both must be
    // accepted.
    const TToolResult result =
        Tonara({QStringLiteral("--effect"), QStringLiteral("custom"), QStringLiteral("--rate"), QStringLiteral("15"),
                QStringLiteral("--tempo=3"), QStringLiteral("--print-command"), awkward, missing});
    // ASSERT, because every later check reads Out.
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();

    // The same builder, writing to the same work file as the window's.
    AppDataFolder = DataFolder();
    // Both expected lines come from TEffectChoice with rate 15 and tempo 3, one per input in the
    // order given, each ending in a newline. AppDataFolder was pointed at this test's data folder
    // first, so the work file path matches tonara's.
    EXPECT_EQ(result.Out, TEffectChoice(QStringLiteral("Custom"), 15, 3).Command(awkward) + QLatin1Char('\n')
                              + TEffectChoice(QStringLiteral("Custom"), 15, 3).Command(missing) + QLatin1Char('\n'));
    // Cleared so this test's temporary path does not stay in the global for later tests.
    AppDataFolder.clear();
    // Splits the first printed line back into arguments with the program's own splitter. Broken
    // quoting of the awkward name would change the count or the argument at index 2.
    const QStringList arguments = Platform::SplitCommandLine(result.Out.section(QLatin1Char('\n'), 0, 0));
    // On failure the arguments are printed joined by '|', which shows where a split went wrong.
    ASSERT_EQ(arguments.size(), 6) << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(arguments.at(2), awkward);
    // Rate 15 is expected as the factor 1.5 in asetrate, and tempo 3 as atempo=1.5.
    EXPECT_EQ(arguments.at(4), QStringLiteral("asetrate=44100*1.5,aresample=44100,atempo=1.5"));
    // The last argument is the work file; it must not exist afterwards, since the command was only
    // printed.
    EXPECT_EQ(arguments.at(5), WorkFileHere());
    EXPECT_FALSE(QFileInfo::exists(WorkFileHere()));
}

// One row of the refusal table: a name, the arguments with placeholders, and text that standard
// error must contain.
struct TUsageCase
{
    // Used as the instance name and by PrintTo.
    const char *Name;
    QStringList Arguments; // "@in" stands for an existing input, "@out/" for the output folder,
                           // "@bad" for a malformed voice file
    const char *Message;   // part of what standard error must say
};

// Makes gtest print a case by its Name instead of dumping the struct's bytes when a test fails.
void PrintTo(const TUsageCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

// The same fixture, run once per TUsageCase. Its suite calls CommandLineMode::SetUpTestSuite
// itself and so has its own Inputs.
class CommandLineUsage : public CommandLineMode, public ::testing::WithParamInterface<TUsageCase>
{};

TEST_P(CommandLineUsage, RefusesWithAMessageAndRunsNothing)
{
    QStringList arguments;
    // "@in2" is replaced before "@in" because "@in" is its prefix. In the other order, "@in2"
    // would become the tone path followed by "2". Placeholders also work inside a longer argument,
    // as in "@out/x.wav".
    for (const QString &argument : GetParam().Arguments)
        arguments << QString(argument)
                         .replace(QStringLiteral("@in2"), Input(QStringLiteral("voice.mp3")))
                         .replace(QStringLiteral("@in"), Input(QStringLiteral("tone.wav")))
                         .replace(QStringLiteral("@bad"), Input(QStringLiteral("bad.voice")))
                         .replace(QStringLiteral("@out/"), FHome.filePath(QStringLiteral("out")) + QLatin1Char('/'));
    const TToolResult result = Tonara(arguments);
    // Exit code 2 marks a refused command line, unlike the 1 that a failed input gives.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, QString());
    EXPECT_TRUE(result.Err.contains(QString::fromUtf8(GetParam().Message))) << result.Err.toStdString();
    // Every refusal must also point the user to --help.
    EXPECT_TRUE(result.Err.contains(QStringLiteral("--help"))) << result.Err.toStdString();
    // A refusal comes before anything runs: no data folder and no file in out.
    EXPECT_FALSE(QFileInfo::exists(DataFolder())) << "nothing runs";
    EXPECT_TRUE(QDir(FHome.filePath(QStringLiteral("out"))).isEmpty());
}

// Turns a brace list of UTF-8 C strings into a QStringList for the tables. An empty string stays
// an empty argument, as the EmptyInput, MixOfNothing and TempoNotANumber rows need.
const auto L = [](std::initializer_list<const char *> AItems) {
    QStringList list;
    for (const char *item : AItems)
        list << QString::fromUtf8(item);
    return list;
};

// Each row breaks one rule of the command line. The message is matched as a substring, so some
// rows pin the whole sentence with the rejected value and others only its start. RateHuge expects
// a number beyond any integer to be reported as out of range, not as "wants a whole number".
// CaseName<TUsageCase> is passed as the name generator.
INSTANTIATE_TEST_SUITE_P(
    Errors, CommandLineUsage,
    ::testing::Values(
        TUsageCase{"UnknownEffect", L({"--effect", "Robotic", "@in"}), "Unknown effect \"Robotic\""},
        TUsageCase{"NoEffect", L({"--print-command", "@in"}), "No effect given"},
        TUsageCase{"EffectWithoutValue", L({"--effect"}), "Missing value after '--effect'"},
        TUsageCase{"UnknownOption", L({"--effect", "Robot", "--loud", "@in"}), "Unknown option 'loud'"},
        TUsageCase{"NoInput", L({"--effect", "Robot"}), "No input file given"},
        TUsageCase{"EmptyInput", L({"--effect", "Robot", ""}), "input file name is empty"},
        TUsageCase{"RateZero", L({"--effect", "Custom", "--rate", "0", "@in"}), "--rate must be from 1 to 100, not 0"},
        TUsageCase{"RateTooHigh", L({"--effect", "Custom", "--rate", "101", "@in"}), "--rate must be from 1 to 100"},
        TUsageCase{"RateHuge", L({"--effect", "Custom", "--rate", "99999999999999999999999", "@in"}),
                   "--rate must be from 1 to 100"},
        TUsageCase{"RateNegative", L({"--effect", "Custom", "--rate=-5", "@in"}),
                   "--rate must be from 1 to 100, not -5"},
        TUsageCase{"RateNotANumber", L({"--effect", "Custom", "--rate", "ten", "@in"}),
                   "--rate wants a whole number from 1 to 100, not \"ten\""},
        TUsageCase{"RateFraction", L({"--effect", "Custom", "--rate", "1.5", "@in"}), "--rate wants a whole number"},
        TUsageCase{"TempoZero", L({"--effect", "Custom", "--tempo", "0", "@in"}),
                   "--tempo must be from 1 to 200, not 0"},
        TUsageCase{"TempoTooHigh", L({"--effect", "Custom", "--tempo", "201", "@in"}), "--tempo must be from 1 to 200"},
        TUsageCase{"TempoNotANumber", L({"--effect", "Custom", "--tempo", "", "@in"}), "--tempo wants a whole number"},
        TUsageCase{"RateWithAnotherEffect", L({"--effect", "Robot", "--rate", "20", "@in"}),
                   "--rate and --tempo apply only to the effect \"Custom\""},
        TUsageCase{"TempoWithAnotherEffect", L({"--effect", "Echo (Indoor)", "--tempo", "20", "@in"}),
                   "--rate and --tempo apply only"},
        TUsageCase{"OneFileForTwoInputs", L({"--effect", "Robot", "--output", "@out/x.wav", "@in", "@in2"}),
                   "Several inputs cannot be saved to one file"},
        TUsageCase{"OutputOfUnknownFormat", L({"--effect", "Robot", "--output", "@out/x.ogg", "@in"}),
                   "neither an existing folder nor a file name ending in .wav or .mp3"},
        TUsageCase{"OutputFolderMissing", L({"--effect", "Robot", "--output", "@out/none/", "@in"}), "does not exist"},
        TUsageCase{"OutputFileInMissingFolder", L({"--effect", "Robot", "--output", "@out/none/x.wav", "@in"}),
                   "The folder of the output"},
        TUsageCase{"OutputIsTheInput", L({"--effect", "Robot", "--output", "@in", "@in"}), "is the input itself"},
        TUsageCase{"FormatUnknown", L({"--effect", "Robot", "--output", "@out/", "--format", "ogg", "@in"}),
                   "--format must be wav or mp3"},
        TUsageCase{"FormatWithAFile", L({"--effect", "Robot", "--output", "@out/x.wav", "--format", "mp3", "@in"}),
                   "--format applies only to an --output folder"},
        TUsageCase{"FormatWithoutOutput", L({"--effect", "Robot", "--format", "mp3", "@in"}),
                   "--format applies only to an --output folder"},
        TUsageCase{"LiveReverse", L({"--live", "--effect", "Reverse"}), "\"Reverse\" needs the whole sound"},
        TUsageCase{"LiveWithInputFile", L({"--live", "--effect", "Robot", "@in"}), "--live takes no input files"},
        TUsageCase{"LiveWithPreview", L({"--live", "--preview", "--effect", "Robot"}),
                   "--preview does not go with --live"},
        TUsageCase{"LiveToNowhere", L({"--live", "--effect", "Robot", "--to", "phone"}),
                   "--to must be speakers or mic, not \"phone\""},
        TUsageCase{"ToWithoutLive", L({"--effect", "Robot", "--to", "mic", "@in"}), "apply only to --live"},
        TUsageCase{"AlsoSpeakersWithoutLive", L({"--effect", "Robot", "--also-speakers", "@in"}),
                   "apply only to --live"},
        TUsageCase{"AlsoSpeakersToSpeakers", L({"--live", "--effect", "Robot", "--also-speakers"}),
                   "--also-speakers goes with --to mic."},
        TUsageCase{"MixWithoutLive", L({"--effect", "Robot", "--mix", "@in", "@in"}), "--mix goes with --live only"},
        TUsageCase{"MixWithPreview", L({"--preview", "--effect", "Robot", "--mix", "@in", "@in"}),
                   "--mix goes with --live only"},
        TUsageCase{"MixWithRecord", L({"--record", "2", "--output", "@out/r.wav", "--mix", "@in"}),
                   "--mix does not go with --record"},
        TUsageCase{"MixOfNothing", L({"--live", "--effect", "Robot", "--mix", ""}), "--mix needs a sound file"},
        TUsageCase{"RecordWithAnEffect", L({"--record", "2", "--effect", "Robot", "--output", "@out/r.wav"}),
                   "--effect does not go with --record"},
        TUsageCase{"RecordWithAnInput", L({"--record", "2", "--output", "@out/r.wav", "@in"}), "takes no input files"},
        TUsageCase{"RecordWithoutOutput", L({"--record", "2"}), "--record needs --output"},
        TUsageCase{"RecordIntoMp3", L({"--record", "2", "--output", "@out/r.mp3"}),
                   "must be a file name ending in .wav"},
        TUsageCase{"RecordIntoMissingFolder", L({"--record", "2", "--output", "@out/none/r.wav"}), "does not exist"},
        TUsageCase{"RecordNoTime", L({"--record", "0", "--output", "@out/r.wav"}), "number of seconds above 0"},
        TUsageCase{"RecordTimeNotANumber", L({"--record", "ten", "--output", "@out/r.wav"}), "not \"ten\""},
        TUsageCase{"DeviceWithoutRecord", L({"--effect", "Robot", "--device", "mic", "@in"}),
                   "--device goes with --record"},
        TUsageCase{"TwoInputsOneName", L({"--effect", "Robot", "--output", "@out/", "@in", "@in"}),
                   "Two inputs would be saved to the same file"},
        TUsageCase{"PreviewWithOutput", L({"--preview", "--effect", "Robot", "--output", "@out/x.wav", "@in"}),
                   "--preview saves nothing"},
        TUsageCase{"PreviewOfTwoInputs", L({"--preview", "--effect", "Robot", "@in", "@in2"}),
                   "--preview plays one INPUT"},
        TUsageCase{"PitchTooHigh", L({"--pitch", "13", "@in"}), "--pitch must be from -12 to 12, not 13"},
        TUsageCase{"PitchTooLow", L({"--pitch=-13", "@in"}), "--pitch must be from -12 to 12, not -13"},
        TUsageCase{"PitchFraction", L({"--pitch", "1.5", "@in"}), "--pitch wants a whole number from -12 to 12"},
        TUsageCase{"FormantUnknown", L({"--pitch", "2", "--formant", "up", "@in"}), "--formant must be keep or shift"},
        TUsageCase{"FormantWithoutPitch", L({"--formant", "shift", "--gain", "1", "@in"}),
                   "--formant goes with --pitch"},
        TUsageCase{"DenoiseUnknown", L({"--denoise", "max", "@in"}),
                   "--denoise must be off, light or strong, not \"max\""},
        TUsageCase{"GainTooLoud", L({"--gain", "40", "@in"}), "--gain must be from -30 to 30 dB, not 40"},
        TUsageCase{"GainNotANumber", L({"--gain", "loud", "@in"}), "--gain wants a number of dB"},
        TUsageCase{"GainNan", L({"--gain", "nan", "@in"}), "--gain wants a number of dB"},
        TUsageCase{"NoSuchVoice", L({"--voice", "Nobody", "@in"}), "no saved voice \"Nobody\""},
        TUsageCase{"MalformedVoiceFile", L({"--voice", "@bad", "@in"}), "line 2: pitch must be from -12 to 12"},
        TUsageCase{"VoiceWithPitch", L({"--voice", "@bad", "--pitch", "2", "@in"}), "--pitch does not go with --voice"},
        TUsageCase{"VoiceWithEffect", L({"--voice", "@bad", "--effect", "Robot", "@in"}),
                   "--effect does not go with --voice"},
        TUsageCase{"LiveReverseWithPitch", L({"--live", "--pitch", "3", "--effect", "Reverse"}),
                   "\"Reverse\" needs the whole sound"},
        TUsageCase{"RecordWithAVoice", L({"--record", "2", "--pitch", "3", "--output", "@out/r.wav"}),
                   "--pitch does not go with --record"}),
    CaseName<TUsageCase>);

TEST_F(CommandLineMode, SavesTheResultAsWavOrMp3ByTheOutputsExtension)
{
    const struct
    {
        // Format is the format name that Probe must report for the saved file.
        QString Input, Output, Format;
    } cases[] = {
        {Input(QStringLiteral("tone.wav")), Out(QStringLiteral("robot tone.wav")), QStringLiteral("wav")},
        {Input(QStringLiteral("voice.mp3")), Out(AwkwardName + QStringLiteral(".MP3")), QStringLiteral("mp3")},
    };
    // The second row uses an upper-case ".MP3" extension and the awkward name, so the extension
    // must pick the format regardless of case.
    for (const auto &c : cases) {
        // Adds the output path to any failure inside this iteration.
        SCOPED_TRACE(c.Output.toStdString());
        const TToolResult result =
            Tonara({QStringLiteral("-e"), QStringLiteral("Robot"), c.Input, QStringLiteral("-o"), c.Output});
        EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        // The line names the input exactly as it was given.
        EXPECT_EQ(result.Out, QStringLiteral("Complete: ") + c.Input + QLatin1Char('\n'));
        const SoundInputs::TProbe probe = SoundInputs::Probe(c.Output);
        EXPECT_EQ(probe.FormatName, c.Format);
        // The inputs are 2 s long; the result must be within 0.2 s of that.
        EXPECT_NEAR(probe.Duration, 2.0, 0.2);
        // Saving to a single file must not go through the window's work file.
        EXPECT_FALSE(QFileInfo::exists(WorkFileHere())) << "the window's work file is not the batch's";
    }
}

TEST_F(CommandLineMode, AFolderReceivesOneFilePerInputNamedAfterItAndTheEffect)
{
    const QString awkward = Input(AwkwardName + QStringLiteral(".wav"));
    const QString voice = Input(QStringLiteral("voice.mp3"));
    // wav is the folder's default format; mp3 is asked for with --format.
    for (const QString &format : {QStringLiteral("wav"), QStringLiteral("mp3")}) {
        SCOPED_TRACE(format.toStdString());
        // The effect is typed in lower case, and the output folder comes after the inputs with no
        // trailing slash.
        QStringList arguments{QStringLiteral("--effect"), QStringLiteral("echo (indoor)"),      awkward, voice,
                              QStringLiteral("--output"), FHome.filePath(QStringLiteral("out"))};
        if (format == QLatin1String("mp3"))
            arguments << QStringLiteral("--format") << format;
        const TToolResult result = Tonara(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        // One line per input, in the order given.
        EXPECT_EQ(result.Out, QStringLiteral("Complete: %1\nComplete: %2\n").arg(awkward, voice));
        // Each result is named "<input base> - <effect>.<format>", with the effect spelled as
        // listed, not as typed. AwkwardName has no dot, so it is the whole base name. In the mp3
        // round, voice.mp3 gives "voice - Echo (Indoor).mp3".
        for (const QString &name : {AwkwardName, QStringLiteral("voice")}) {
            const SoundInputs::TProbe probe =
                SoundInputs::Probe(Out(name + QStringLiteral(" - Echo (Indoor).") + format));
            EXPECT_EQ(probe.FormatName, format) << name.toStdString();
            EXPECT_NEAR(probe.Duration, 2.0, 0.2);
        }
    }
}

TEST_F(CommandLineMode, AMissingInputEndsInErrorAndTheNextStillRuns)
{
    const QString missing = Inputs->filePath(QStringLiteral("not there $x.wav"));
    const QString tone = Input(QStringLiteral("tone.wav"));
    // The missing input comes first, so the test also checks that the next one still runs.
    const TToolResult result = Tonara({QStringLiteral("--effect"), QStringLiteral("Reverse"), missing, tone,
                                       QStringLiteral("--output"), FHome.filePath(QStringLiteral("out"))});
    // Exit code 1 when any input fails, even though a later one succeeded.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, QStringLiteral("Error: %1\nComplete: %2\n").arg(missing, tone));
    // The failing tool's own error text is expected to reach standard error.
    EXPECT_TRUE(result.Err.contains(QStringLiteral("No such file or directory"))) << result.Err.toStdString();
    // A failed input leaves no result in the folder.
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("not there $x - Reverse.wav"))));
    EXPECT_EQ(SoundInputs::Probe(Out(QStringLiteral("tone - Reverse.wav"))).FormatName, QStringLiteral("wav"));
}

TEST_F(CommandLineMode, AnEmptyResultIsAnErrorAndIsNotSaved)
{
    // Rate 10 with tempo 100: the tool exits 0 and writes a WAV header without samples.
    const TToolResult result =
        Tonara({QStringLiteral("--effect"), QStringLiteral("Custom"), QStringLiteral("--rate"), QStringLiteral("100"),
                QStringLiteral("--tempo"), QStringLiteral("200"), Input(QStringLiteral("tone.wav")),
                QStringLiteral("-o"), Out(QStringLiteral("silence.wav"))});
    // The tool's exit 0 alone does not count as success. A result without samples is reported as
    // "Error" and exit code 1.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, QStringLiteral("Error: ") + Input(QStringLiteral("tone.wav")) + QLatin1Char('\n'));
    // The empty result is not left at the output path.
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("silence.wav"))));
}

TEST_F(CommandLineMode, ASignalStopsTheRunningToolAndTheBatch)
{
    const struct
    {
        // The signal sent to tonara itself, not to its tool.
        int Signal;
        // 128 plus the signal number: SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
        int ExitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    // The 20 s input keeps the tool running while the signal arrives. tone.wav after it must never
    // start.
    const QString long1 = Input(QStringLiteral("long.wav"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Signal);
        const qint64 tool = StartAndWaitForTool({QStringLiteral("--effect"), QStringLiteral("Whisper"), long1,
                                                 Input(QStringLiteral("tone.wav")), QStringLiteral("--output"),
                                                 FHome.filePath(QStringLiteral("out"))});
        // Without a running tool the signal would not test stopping one, so the case ends here.
        ASSERT_NE(tool, 0) << "the tool did not start";
        ::kill(pid_t(FTonara.processId()), c.Signal);
        ASSERT_TRUE(FTonara.waitForFinished(30000));
        // NormalExit with the code above shows tonara handles the signal and exits by itself
        // rather than being killed by it.
        EXPECT_EQ(FTonara.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FTonara.exitCode(), c.ExitCode);
        // Only the input that was running is reported; tone.wav gets no line because it never
        // started.
        EXPECT_EQ(QString::fromUtf8(FTonara.readAllStandardOutput()),
                  QStringLiteral("Aborted: ") + long1 + QLatin1Char('\n'));
        // A child that has exited but was not waited for still has a /proc entry. Its absence
        // shows tonara both stopped and reaped the tool.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(tool))) << "the tool is gone and reaped";
        // Neither a partial result of the long input nor any result of tone.wav may remain.
        EXPECT_TRUE(QDir(FHome.filePath(QStringLiteral("out"))).isEmpty()) << "nothing is saved, the rest is not run";
    }
}

// ---- Workflow faults ---------------------------------------------------------

TEST_F(CommandLineMode, ABatchLeavesTheWindowsWorkFileAloneAndRemovesItsOwn)
{
    // The test makes the data folder itself so a file can sit where the window keeps its work
    // file.
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    QFile window(WorkFileHere());
    ASSERT_TRUE(window.open(QIODevice::WriteOnly));
    window.write("the window's result");
    window.close();
    const QString tone = Input(QStringLiteral("tone.wav"));
    // A batch run that saves to a single file.
    const TToolResult result = Tonara({QStringLiteral("-e"), QStringLiteral("Reverse"), tone, QStringLiteral("-o"),
                                       Out(QStringLiteral("reversed.wav"))});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(result.Out, QStringLiteral("Complete: ") + tone + QLatin1Char('\n'));
    ASSERT_TRUE(window.open(QIODevice::ReadOnly));
    // The window's file must keep its exact bytes.
    EXPECT_EQ(window.readAll(), QByteArray("the window's result"));
    // Only output.wav remains, so any work file the batch made in this folder has been removed.
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("output.wav")});
}

// Input names the tool would otherwise take for one of its own protocols.
class CommandLineInputName : public CommandLineMode, public ::testing::WithParamInterface<const char *>
{};

TEST_P(CommandLineInputName, IsReadAsTheFileOfThatName)
{
    const QString name = QString::fromUtf8(GetParam());
    // A folder of its own, so the relative names below resolve only against it.
    const QString folder = FHome.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file with the odd name is a copy of the 2 s tone.
    ASSERT_TRUE(QFile::copy(Input(QStringLiteral("tone.wav")), folder + QLatin1Char('/') + name));
    // Other files a protocol might read instead: longer, so the result tells.
    ASSERT_TRUE(QFile::copy(Input(QStringLiteral("long.wav")), folder + QStringLiteral("/a.wav")));
    // Both are copies of the 20 s sound. Reading "concat:a.wav|b.wav" as a protocol would give
    // about 40 s, so a 2 s result shows the named file was read.
    ASSERT_TRUE(QFile::copy(Input(QStringLiteral("long.wav")), folder + QStringLiteral("/b.wav")));
    // The name is passed relative to this folder, as a user typing it would.
    FTonara.setWorkingDirectory(folder);
    const TToolResult result = Tonara(
        {QStringLiteral("-e"), QStringLiteral("Reverse"), name, QStringLiteral("-o"), Out(QStringLiteral("r.wav"))});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    // The printed line keeps the name as given, relative.
    EXPECT_EQ(result.Out, QStringLiteral("Complete: ") + name + QLatin1Char('\n'));
    EXPECT_NEAR(SoundInputs::Probe(Out(QStringLiteral("r.wav"))).Duration, 2.0, 0.2);
}

// "pipe:" and "concat:" are ffmpeg protocol prefixes, and "Intro:" has the same form of a word
// before a colon. gtest accepts only letters, digits and underscores in names, so the generator
// picks a fixed name by index.
INSTANTIATE_TEST_SUITE_P(Protocols, CommandLineInputName,
                         ::testing::Values("Intro:remix.wav", "pipe:x.wav", "concat:a.wav|b.wav"),
                         [](const auto &AInfo) {
                             return std::string(AInfo.index == 0 ? "Colon" : AInfo.index == 1 ? "Pipe" : "Concat");
                         });

TEST_F(CommandLineMode, AnOutputFolderThatWouldReplaceAnInputIsRefused)
{
    const QString tone = Input(QStringLiteral("tone.wav"));
    // The second input sits exactly where the first input's result would be saved in the out
    // folder.
    const QString second = Out(QStringLiteral("tone - Robot.wav"));
    // A copy of voice.mp3, so it is a real sound; its bytes are kept to check that nothing
    // overwrote them.
    ASSERT_TRUE(QFile::copy(Input(QStringLiteral("voice.mp3")), second));
    const QByteArray before = [&] {
        QFile file(second);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const TToolResult result = Tonara({QStringLiteral("--effect"), QStringLiteral("Robot"), QStringLiteral("--output"),
                                       FHome.filePath(QStringLiteral("out")), tone, second});
    // Refused as a usage error (2) before any tool runs.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, QString());
    EXPECT_TRUE(result.Err.contains(QStringLiteral("is an input itself"))) << result.Err.toStdString();
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The input that would have been replaced is byte for byte unchanged.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(DataFolder())) << "nothing runs";
}

// Outputs that stand as something other than a regular file are refused before
// anything runs, and stay as they were.
TEST_F(CommandLineMode, AnOutputThatIsNoRegularFileIsRefusedBeforeAnythingRuns)
{
    // A named pipe where the result would go; opening it for writing would wait for a reader.
    const QString fifo = Out(QStringLiteral("pipe.wav"));
    // 0600 lets only the owner read and write it; mkfifo returns 0 on success.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A symbolic link to /dev/null with an .mp3 name. The expected message calls it a character
    // device, so the link must be followed when checked.
    const QString link = Out(QStringLiteral("null.mp3"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    // In an output folder, the name the input's result would get.
    const QString inFolder = Out(QStringLiteral("tone - Robot.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(inFolder).constData(), 0600), 0);
    // Target is the path the message must name. For the folder row it is the result's file name
    // inside the folder, not the folder itself.
    const struct
    {
        QString Output, Target, Kind;
    } rows[] = {{fifo, fifo, QStringLiteral("a named pipe (FIFO)")},
                {link, link, QStringLiteral("a character device")},
                {FHome.filePath(QStringLiteral("out")), inFolder, QStringLiteral("a named pipe (FIFO)")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Output.toStdString());
        const TToolResult result = Tonara({QStringLiteral("--effect"), QStringLiteral("Robot"), QStringLiteral("--output"),
                                           row.Output, Input(QStringLiteral("tone.wav"))});
        // Exit code 1, not the 2 of a malformed command line.
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Out, QString());
        // The message names the path and its kind, as in "\"<path>\" is a named pipe (FIFO), not a
        // regular file".
        EXPECT_TRUE(result.Err.contains(QStringLiteral("\"%1\" is %2, not a regular file").arg(row.Target, row.Kind)))
            << result.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(DataFolder())) << "nothing runs";
    }
    // The link still points to /dev/null, so it was not replaced by a file.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/null"));
    // stat is used because S_ISFIFO on st_mode tells whether each path is still a named pipe.
    for (const QString &path : {fifo, inFolder}) {
        struct stat status
        {};
        EXPECT_TRUE(stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    }
    // QDir::System is needed to list pipes and the link to a device. Exactly three entries, the
    // two pipes and the link, means nothing was added.
    EXPECT_EQ(QDir(FHome.filePath(QStringLiteral("out")))
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              3);
}

// A --mix sound that cannot be played is refused by name before live voice
// starts, without waiting on a named pipe.
TEST_F(CommandLineMode, LiveRefusesAMixSoundItCannotPlay)
{
    const QString fifo = Out(QStringLiteral("pipe.wav"));
    // A pipe with a sound's extension: reading it would wait for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = Out(QStringLiteral("text.mp3"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file with an .mp3 name whose content is not a sound.
    file.write("not a sound\n");
    file.close();
    // Each row pairs a path with the words its refusal must contain: a missing file, the pipe, and
    // the text file.
    const std::pair<QString, const char *> cases[] = {{Out(QStringLiteral("gone.wav")), "there is no such file"},
                                                      {fifo, "is a named pipe (FIFO), not a regular file"},
                                                      {text, "cannot be used"}};
    for (const auto &[path, said] : cases) {
        const TToolResult result = Tonara({QStringLiteral("--live"), QStringLiteral("--effect"),
                                           QStringLiteral("Robot"), QStringLiteral("--mix"), path});
        // Refused with exit code 2, and nothing printed to standard output.
        EXPECT_EQ(result.ExitCode, 2) << result.Err.toStdString();
        EXPECT_EQ(result.Out, QString());
        // The message must contain both the path and the reason, so a refusal that omits the name
        // fails.
        EXPECT_TRUE(result.Err.contains(path) && result.Err.contains(QLatin1String(said))) << result.Err.toStdString();
    }
}

// An input where something other than a regular file stands is refused by name
// and kind before anything runs, in every mode, and stays as it was: a named
// pipe would keep ffmpeg waiting for ever.
struct TSpecialPathCase
{
    const char *Name;
    // Expand turns each placeholder into a path.
    QStringList Arguments; // "@in" an input sound; "@fifo", "@null", "@folder" as made below
    // A placeholder as well; it is expanded the same way to get the path the message must show.
    const char *Refused;   // the argument named in the refusal
    // The words for the kind of file, as the message says them.
    const char *Kind;
};

// Makes gtest show a failing case by its Name.
void PrintTo(const TSpecialPathCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

// Run once per TSpecialPathCase, with its own Inputs from the base fixture's SetUpTestSuite.
class CommandLineSpecialPath : public CommandLineMode, public ::testing::WithParamInterface<TSpecialPathCase>
{
protected:
    // "@in" becomes the tone input. Any other "@name" becomes out/name.wav, so "@fifo" becomes
    // FHome/out/fifo.wav. Other arguments pass unchanged.
    QString Expand(const QString &AArgument) const
    {
        if (AArgument == QLatin1String("@in"))
            return Input(QStringLiteral("tone.wav"));
        if (AArgument.startsWith(QLatin1Char('@')))
            return Out(AArgument.mid(1) + QStringLiteral(".wav"));
        return AArgument;
    }
};

TEST_P(CommandLineSpecialPath, IsRefusedBeforeAnythingRuns)
{
    // All three special paths are made in every case, though a case uses one. The final count
    // therefore always expects three entries.
    ASSERT_EQ(mkfifo(QFile::encodeName(Expand(QStringLiteral("@fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Expand(QStringLiteral("@null"))));
    ASSERT_TRUE(QDir().mkdir(Expand(QStringLiteral("@folder"))));
    QStringList arguments;
    for (const QString &argument : GetParam().Arguments)
        arguments << Expand(argument);
    const TToolResult result = Tonara(arguments);
    // Exit code 1, as for outputs that are not regular files.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, QString());
    // The message names the expanded path and its kind; "@folder" is expected as "a folder".
    EXPECT_TRUE(
        result.Err.contains(QStringLiteral("The input \"%1\" is %2, not a regular file")
                                .arg(Expand(QLatin1String(GetParam().Refused)), QLatin1String(GetParam().Kind))))
        << result.Err.toStdString();
    // No data folder, so no tool ran, not even for a regular input given before the special one.
    EXPECT_FALSE(QFileInfo::exists(DataFolder())) << "nothing runs";
    // Each special path must remain as made: still a pipe, still a link to /dev/null, still a
    // folder.
    struct stat status
    {};
    EXPECT_TRUE(stat(QFile::encodeName(Expand(QStringLiteral("@fifo"))).constData(), &status) == 0
                && S_ISFIFO(status.st_mode));
    EXPECT_EQ(QFileInfo(Expand(QStringLiteral("@null"))).symLinkTarget(), QStringLiteral("/dev/null"));
    EXPECT_TRUE(QFileInfo(Expand(QStringLiteral("@folder"))).isDir());
    // Three entries means nothing was written beside them.
    EXPECT_EQ(QDir(FHome.filePath(QStringLiteral("out")))
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              3);
}

// BatchWithANamedPipe puts a regular input before the pipe and runs two jobs. Nothing may run, so
// every input is checked before the first starts. The generator names each instance by its Name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSpecialPath,
    ::testing::Values(TSpecialPathCase{"BatchWithANamedPipe", L({"--effect", "Robot", "--jobs", "2", "@in", "@fifo"}),
                                       "@fifo", "a named pipe (FIFO)"},
                      TSpecialPathCase{"FolderAsInput", L({"--effect", "Robot", "@folder"}), "@folder", "a folder"},
                      TSpecialPathCase{"DeviceAsInput", L({"--effect", "Robot", "--output", "@out", "@null"}), "@null",
                                       "a character device"},
                      TSpecialPathCase{"PreviewOfANamedPipe", L({"--preview", "--effect", "Robot", "@fifo"}), "@fifo",
                                       "a named pipe (FIFO)"},
                      TSpecialPathCase{"PreviewOfAFolder", L({"--preview", "--effect", "Robot", "@folder"}), "@folder",
                                       "a folder"}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// Runs AProgram with AArguments given as bytes, as a shell passes them; standard
// error joins standard output.
TToolResult RunWithBytes(const QByteArray &AProgram, const QList<QByteArray> &AArguments,
                         const QByteArray &AEnvironment)
{
    // AEnvironment is a prefix of "NAME=value" words, which the shell applies to this one command.
    // Program and arguments are passed through ShellQuoted so that bytes outside UTF-8 are sent as
    // bytes.
    QByteArray command = AEnvironment + ' ' + Platform::ShellQuoted(AProgram);
    for (const QByteArray &argument : AArguments)
        command += ' ' + Platform::ShellQuoted(argument);
    // " 2>&1" merges standard error into the same pipe, so the two streams arrive interleaved as
    // one.
    FILE *pipe = popen((command + " 2>&1").constData(), "r");
    // If the shell cannot be started, a default TToolResult is returned.
    if (!pipe)
        return {};
    QByteArray output;
    char buffer[4096];
    // Reads until fread returns 0 at the end of the stream.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, qsizetype(n));
    // pclose returns the shell's wait status.
    const int status = pclose(pipe);
    // The exit code is -1 if the shell was ended by a signal. Out holds the bytes as
    // blank-separated hex so comparisons are exact. Err holds the same bytes decoded as UTF-8,
    // readable in failure messages.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromLatin1(output.toHex(' ')),
            QString::fromUtf8(output)};
}

// Names that are not UTF-8 are carried as the file system's bytes: the input the
// tool reads, the saved result, the printed outcome, and the program's own folder.
TEST_F(CommandLineMode, NamesThatAreNotUtf8AreKeptAsTheirBytes)
{
    namespace fs = std::filesystem;
    // The home path as the file system's bytes, for building names that no QString could carry.
    const QByteArray home = QFile::encodeName(FHome.path());
    // The bytes 0xFF and 0xFE never occur in UTF-8, so this name cannot be decoded as UTF-8.
    const QByteArray input = home + "/\xff\xfe.wav";
    fs::copy_file(QFile::encodeName(Input(QStringLiteral("tone.wav"))).toStdString(), input.toStdString());
    // The program is copied into a folder with such a name too, so tonara's own path is not UTF-8
    // either.
    const QByteArray programFolder = home + "/prog \xfe\xff";
    fs::create_directory(programFolder.toStdString());
    const QByteArray program = programFolder + "/tonara";
    fs::copy_file(TONARA_EXECUTABLE, program.toStdString());
    // Data and configuration folders are set under the test's home, quoted, in front of the
    // command.
    const QByteArray environment = "XDG_DATA_HOME=" + Platform::ShellQuoted(home + "/data") + " XDG_CONFIG_HOME="
                                   + Platform::ShellQuoted(home + "/config");

    const TToolResult version = RunWithBytes(program, {"--version"}, environment);
    EXPECT_EQ(version.ExitCode, 0) << version.Err.toStdString();
    // Err holds the merged output as text, so the version line is read from it.
    EXPECT_EQ(version.Err, QStringLiteral("Tonara 1.0\n"));

    // Each output name holds a byte that is not valid UTF-8 where it stands, once with .wav and
    // once with .mp3.
    for (const QByteArray &output : {home + "/out/\xe9t\xe9.wav", home + "/out/\xe9t\xe9.mp3"}) {
        // Traces the name as hex, since it cannot be printed as text.
        SCOPED_TRACE(output.toHex().toStdString());
        const TToolResult result =
            RunWithBytes(program, {"--effect", "Robot", "--output", output, input}, environment);
        EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        // The printed line must carry the input's bytes unchanged, so it is compared as hex.
        EXPECT_EQ(result.Out, QString::fromLatin1(("Complete: " + input + '\n').toHex(' ')));
        std::error_code error;
        EXPECT_GT(fs::file_size(output.toStdString(), error), 1000u) << error.message();
    }
}

// Another suite on the same fixture that also needs a much longer input.
class CommandLineConversionSignal : public CommandLineMode, public ::testing::WithParamInterface<int>
{
protected:
    // This replaces the base's SetUpTestSuite for this suite, so it calls the base first to make
    // Inputs. The inherited TearDownTestSuite frees both.
    static void SetUpTestSuite()
    {
        CommandLineMode::SetUpTestSuite();
        // Long enough that its conversion to MP3 is still going when the signal comes.
        ASSERT_TRUE(SoundInputs::Make(Input(QStringLiteral("very long.wav")), 300));
    }
};

TEST_P(CommandLineConversionSignal, StopsTheMp3ConversionAndSavesNothing)
{
    const QString input = Input(QStringLiteral("very long.wav"));
    const QString out = FHome.filePath(QStringLiteral("out"));
    // One input saved to an .mp3 file; a signal is sent while the conversion is still going.
    FTonara.start(QStringLiteral(TONARA_EXECUTABLE), {QStringLiteral("-e"), QStringLiteral("Channel Difference"), input,
                                                      QStringLiteral("-o"), Out(QStringLiteral("very long.mp3"))});
    ASSERT_TRUE(FTonara.waitForStarted(10000));
    // The conversion has begun once its file beside the target is there and the tool runs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waiting also ends if tonara stops, so the next ASSERT can report its standard error.
            // Hidden files count, since the conversion's file beside the target is looked for.
            return FTonara.state() != QProcess::Running
                   || (!QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty()
                       && !ChildrenOf(FTonara.processId()).isEmpty());
        },
        120000));
    // If tonara has already ended, the signal would test nothing.
    ASSERT_EQ(FTonara.state(), QProcess::Running) << FTonara.readAllStandardError().toStdString();
    ::kill(pid_t(FTonara.processId()), GetParam());
    ASSERT_TRUE(FTonara.waitForFinished(120000));
    // The exit code is 128 plus the signal number, as in the batch case.
    EXPECT_EQ(FTonara.exitCode(), 128 + GetParam());
    // Only the running input is reported as aborted.
    EXPECT_EQ(QString::fromUtf8(FTonara.readAllStandardOutput()),
              QStringLiteral("Aborted: ") + input + QLatin1Char('\n'));
    // Hidden files are listed too, so a partial MP3 or the conversion's own file left behind also
    // fails the test.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the conversion did not finish";
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandLineConversionSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto &AInfo) { return std::string(AInfo.param == SIGINT ? "Int" : "Term"); });

TEST_F(CommandLineMode, RunsWhenStartedWithChildSignalsIgnored)
{
    // Some parents leave SIGCHLD ignored, which an exec keeps.
    const QString tone = Input(QStringLiteral("tone.wav"));
    // perl sets SIGCHLD to be ignored and then execs the words after its script; "or die" makes
    // perl fail if exec does. An ignored SIGCHLD is kept across exec. Under POSIX, children of
    // such a process are reaped at once and waiting for them can fail, so tonara must still learn
    // its tool's outcome.
    const TToolResult result =
        RunProgram(FTonara, QStringLiteral("perl"),
                   {QStringLiteral("-e"), QStringLiteral("$SIG{CHLD} = 'IGNORE'; exec @ARGV or die"),
                    QStringLiteral(TONARA_EXECUTABLE), QStringLiteral("-e"), QStringLiteral("Reverse"), tone,
                    QStringLiteral("-o"), Out(QStringLiteral("r.mp3"))},
                   120000);
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(result.Out, QStringLiteral("Complete: ") + tone + QLatin1Char('\n'));
    // Saving as mp3 runs the conversion after the effect, so the check needs more than one child.
    EXPECT_EQ(SoundInputs::Probe(Out(QStringLiteral("r.mp3"))).FormatName, QStringLiteral("mp3"));
}

TEST_F(CommandLineMode, CustomNumbersKeepTheirPointUnderACommaLocale)
{
    // Starts from the fixture's environment so the home settings stay, and only LC_ALL is added.
    QProcessEnvironment environment = FTonara.processEnvironment();
    // A locale whose decimal separator is a comma.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    FTonara.setProcessEnvironment(environment);
    const TToolResult result =
        Tonara({QStringLiteral("-e"), QStringLiteral("Custom"), QStringLiteral("--rate"), QStringLiteral("15"),
                QStringLiteral("--print-command"), Input(QStringLiteral("tone.wav"))});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    // The blanks around the filter make the match cover the whole argument. With no tempo given,
    // the filter is expected to end in atempo=1.
    EXPECT_TRUE(result.Out.contains(QStringLiteral(" asetrate=44100*1.5,aresample=44100,atempo=1 ")))
        << result.Out.toStdString();
}

} // namespace

// ---- Parallel runs -------------------------------------------------------------

TEST_F(CommandLineMode, ParallelRunsPrintTheirLinesInInputOrder)
{
    // The long input ends last, yet its line comes first.
    const QString longer = Input(QStringLiteral("long.wav"));
    // Never created; its failure must sit between two successes.
    const QString missing = Input(QStringLiteral("missing.wav"));
    const QString tone = Input(QStringLiteral("tone.wav"));
    // Two jobs, with the 20 s input first, so the short inputs finish while it still runs.
    const TToolResult result = Tonara({QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--effect"),
                                       QStringLiteral("Robot"), longer, missing, tone, QStringLiteral("--output"),
                                       FHome.filePath(QStringLiteral("out"))});
    // Exit code 1 because one input failed.
    EXPECT_EQ(result.ExitCode, 1);
    // Lines follow the order of the inputs, not the order in which their runs ended.
    EXPECT_EQ(result.Out, QStringLiteral("Complete: %1\nError: %2\nComplete: %3\n").arg(longer, missing, tone));
    EXPECT_TRUE(result.Err.contains(QStringLiteral("No such file or directory"))) << result.Err.toStdString();
    EXPECT_TRUE(SoundFileHasSamples(Out(QStringLiteral("long - Robot.wav"))));
    EXPECT_TRUE(SoundFileHasSamples(Out(QStringLiteral("tone - Robot.wav"))));
    // No work file of either job remains in the data folder.
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files), QStringList()) << "every work file is gone";
}

TEST_F(CommandLineMode, ASignalStopsEveryParallelRunAndSavesNothing)
{
    const QString first = Input(QStringLiteral("long.wav"));
    // A second long input under another name, so the two jobs' results would not clash.
    const QString second = FHome.filePath(QStringLiteral("long copy.wav"));
    ASSERT_TRUE(QFile::copy(first, second));
    // Three inputs and two jobs: the two long ones run at once, and the tone waits for a free job.
    FTonara.start(QStringLiteral(TONARA_EXECUTABLE),
                  {QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("--effect"), QStringLiteral("Whisper"),
                   first, second, Input(QStringLiteral("tone.wav")), QStringLiteral("--output"),
                   FHome.filePath(QStringLiteral("out")), QStringLiteral("--format"), QStringLiteral("mp3")});
    ASSERT_TRUE(FTonara.waitForStarted(10000));
    QList<qint64> tools;
    // Polls until both tools run or tonara stops. tools keeps the last list read, for the checks
    // below.
    ASSERT_TRUE(WaitUntil(
        [&] {
            tools = ChildrenOf(FTonara.processId());
            return tools.size() == 2 || FTonara.state() != QProcess::Running;
        },
        30000));
    // Fewer than two tools would not test stopping every run.
    ASSERT_EQ(tools.size(), 2);
    ::kill(pid_t(FTonara.processId()), SIGINT);
    ASSERT_TRUE(FTonara.waitForFinished(30000));
    // 128 plus SIGINT's 2.
    EXPECT_EQ(FTonara.exitCode(), 130);
    // One line for each input that was running, in input order. The tone never started and has no
    // line.
    EXPECT_EQ(QString::fromUtf8(FTonara.readAllStandardOutput()),
              QStringLiteral("Aborted: %1\nAborted: %2\n").arg(first, second));
    // Every tool that was running must have been stopped and reaped.
    for (const qint64 tool : tools) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(tool))) << "every tool is gone and reaped";
    }
    // Hidden files are listed too: no partial MP3 and no conversion file remain.
    EXPECT_EQ(QDir(FHome.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Both jobs' work files are removed after the signal as well.
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files), QStringList());
}

TEST_F(CommandLineMode, GnuParallelSpreadsInputsOverIndependentProcesses)
{
    // The README's command for batches beyond one process, with the real GNU
    // parallel; the inputs' names carry blanks, quotes and '$'.
    const QString tone = Input(QStringLiteral("tone.wav"));
    const QString voice = Input(QStringLiteral("voice.mp3"));
    // A QProcess of its own, with FTonara's environment copied so every tonara started uses this
    // test's home.
    QProcess parallel;
    parallel.setProcessEnvironment(FTonara.processEnvironment());
    // For GNU parallel, "{}" is each input, "{/.}" its base name without folder or extension, and
    // ":::" starts the input list; --will-cite silences its citation notice. Each input gets its
    // own tonara, so tone.wav is saved as out/tone.wav.
    const TToolResult result =
        RunProgram(parallel, QStringLiteral("parallel"),
                   {QStringLiteral("--will-cite"), QStringLiteral(TONARA_EXECUTABLE), QStringLiteral("--effect"),
                    QStringLiteral("Robot"), QStringLiteral("--output"), Out(QStringLiteral("{/.}.wav")),
                    QStringLiteral("{}"), QStringLiteral(":::"), tone, voice},
                   120000);
    // 0 only if every tonara succeeded.
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    // The processes run at the same time and may print in any order, so each line is looked for
    // separately.
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Complete: ") + tone));
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Complete: ") + voice));
    // Each input's result must hold samples, not only a header.
    EXPECT_TRUE(SoundFileHasSamples(Out(QStringLiteral("tone.wav"))));
    EXPECT_TRUE(SoundFileHasSamples(Out(QStringLiteral("voice.wav"))));
}
