/*
 * Runs the real tonara executable with --preview against a private PulseAudio server and judges
 * what that server recorded. SetUp skips the test when pulseaudio is absent and points
 * XDG_DATA_HOME into a test folder, so a run can write files only there. StartPreviewOf starts
 * recording before it starts the process, so the first samples are caught. Each test then waits
 * for the process, stops recording, and checks the exit code, standard error and the sound: its
 * pitch, loudness near the input's end, silence after a signal, no sound on a missing input, and a
 * bounded end when the server freezes.
 */
#include "audio/PulseClient.h"
#include "support/PulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"
#include "support/TestFolder.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

// "tonara --preview" plays to the default output of a private sound server.
class PreviewCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without pulseaudio skips these tests instead of failing them.
        if (!TPulseServer::Installed())
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(FServer.IsRunning()) << FServer.Error().toStdString();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The private data home is what lets the first test check that no output.wav was written.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), FFolder.FilePath(QStringLiteral("data")));
        FTonara.setProcessEnvironment(environment);
    }

    void StartPreview(const QString &AInput, const QString &AEffect)
    {
        StartPreviewOf(AInput, {QStringLiteral("--effect"), AEffect});
    }

    // AVoice: the options that choose the effect or voice.
    void StartPreviewOf(const QString &AInput, const QStringList &AVoice)
    {
        // Recording starts before the process, so the opening of the preview is not lost.
        ASSERT_TRUE(FServer.StartRecording());
        FTonara.start(QStringLiteral(TONARA_EXECUTABLE),
                      QStringList{QStringLiteral("--preview")} + AVoice + QStringList{AInput});
        // The process gets up to 10 s to start.
        ASSERT_TRUE(FTonara.waitForStarted(10000));
    }

    TPulseServer FServer;
    TTestFolder FFolder;
    QProcess FTonara;
};

TEST_F(PreviewCommand, PlaysToTheInputsEndAndExitsWithZero)
{
    const QString tone = FFolder.FilePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 1.5));
    StartPreview(tone, QStringLiteral("Custom"));
    ASSERT_TRUE(FTonara.waitForFinished(60000));
    const std::vector<int16_t> heard = FServer.StopRecording();

    EXPECT_EQ(FTonara.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FTonara.exitCode(), 0) << FTonara.readAllStandardError().toStdString();
    // Every window below is offset from the first loud sample, so start-up delay in the server or
    // the process does not move it.
    const auto start = SoundAnalysis::FirstLoudSample(heard);
    ASSERT_TRUE(start.has_value());
    // "Custom" at its default sliders leaves the 440 Hz tone as it is, and all of it was heard.
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, *start + 4410, *start + 30000), 440, 3);
    // A window near the end of the 1.5 s input that is still loud shows the preview did not stop
    // early.
    EXPECT_GT(SoundAnalysis::Rms(heard, *start + 55000, *start + 60000), 1000);
    // A preview only plays; it must leave no output file in the data folder.
    EXPECT_FALSE(QFileInfo::exists(FFolder.FilePath(QStringLiteral("data/Quillaby/Tonara/output.wav"))));
}

TEST_F(PreviewCommand, PlaysAVoiceAtItsPitchAndSpeed)
{
    const QString tone = FFolder.FilePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 1.5));
    StartPreviewOf(tone, {QStringLiteral("--pitch"), QStringLiteral("-12"), QStringLiteral("--formant"),
                          QStringLiteral("shift"), QStringLiteral("--gain"), QStringLiteral("-6")});
    ASSERT_TRUE(FTonara.waitForFinished(60000));
    const std::vector<int16_t> heard = FServer.StopRecording();

    EXPECT_EQ(FTonara.exitCode(), 0) << FTonara.readAllStandardError().toStdString();
    const auto start = SoundAnalysis::FirstLoudSample(heard, 500);
    ASSERT_TRUE(start.has_value());
    // -12 semitones is a factor of 2^(-12/12) = 0.5, so 440 Hz must become 220 Hz. The formant
    // shift and the gain must not move it.
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, *start + 8820, *start + 50000), 220, 3);
    // The bound is 500 here against 1000 in the plain test because -6 dB roughly halves the
    // amplitude.
    EXPECT_GT(SoundAnalysis::Rms(heard, *start + 55000, *start + 60000), 500) << "all of it was heard";
}

// Ctrl+C (and a SIGTERM) silence it and exit with 128 + the signal's number.
TEST_F(PreviewCommand, ASignalStopsTheSound)
{
    const QString tone = FFolder.FilePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 30));
    // The exit codes are 128 + 2 for SIGINT and 128 + 15 for SIGTERM. Each pass starts a fresh
    // preview on the same fixture.
    for (const auto &[signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        StartPreview(tone, QStringLiteral("Echo (Indoor)"));
        // The signal goes out only once sound is heard, so it stops a preview that is actually
        // playing.
        ASSERT_TRUE(WaitUntil([&] { return SoundAnalysis::FirstLoudSample(FServer.Recorded()).has_value(); }, 30000));
        ::kill(pid_t(FTonara.processId()), signal);
        const int64_t signalledAt = TPulseServer::NowMs();
        ASSERT_TRUE(FTonara.waitForFinished(30000));
        // The extra 500 ms lets the server record any sound that arrives late after the process
        // has ended.
        QTest::qWait(500);
        const std::vector<int16_t> heard = FServer.StopRecording();
        // The point in the recording, in ms, after which silence is required: the moment of the
        // signal plus 300 ms for sound already on its way.
        const int64_t quietFrom = signalledAt - *FServer.RecordingStartMs() + 300;

        EXPECT_EQ(FTonara.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FTonara.exitCode(), status);
        // That time is turned into a sample index with the server rate. The RMS from there to the
        // end of the recording must stay under 30.
        EXPECT_LT(SoundAnalysis::Rms(heard, size_t(quietFrom * TPulseServer::Rate / 1000)), 30);
    }
}

TEST_F(PreviewCommand, AMissingInputIsAnErrorWithoutSound)
{
    // No file is made first, so none.wav does not exist.
    StartPreview(FFolder.FilePath(QStringLiteral("none.wav")), QStringLiteral("Robot"));
    ASSERT_TRUE(FTonara.waitForFinished(30000));
    const std::vector<int16_t> heard = FServer.StopRecording();

    EXPECT_EQ(FTonara.exitCode(), 1);
    EXPECT_TRUE(FTonara.readAllStandardError().contains("No such file"));
    EXPECT_FALSE(SoundAnalysis::FirstLoudSample(heard, 100).has_value());
}

// A server frozen mid-play (SIGSTOP) gets the bounded wait it gets at the
// connection, and then its words: the preview does not wait for it for ever.
TEST_F(PreviewCommand, AServerThatStallsMidPlayEndsItWithTheNoAnswerWords)
{
    const QString tone = FFolder.FilePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 30));
    StartPreview(tone, QStringLiteral("Echo (Indoor)"));
    ASSERT_TRUE(WaitUntil([&] { return SoundAnalysis::FirstLoudSample(FServer.Recorded()).has_value(); }, 30000));
    // The server freezes only after sound has started, so the stall comes mid-play rather than at
    // connection.
    FServer.Stall();
    QElapsedTimer stalled;
    stalled.start();
    // The wait allows 15 s beyond the client's answer timeout so a hang shows up as a failure. The
    // check below keeps only 3 s of that slack.
    const bool ended = FTonara.waitForFinished(TPulseClient::AnswerTimeoutMs + 15000);
    const qint64 tookMs = stalled.elapsed();
    // Resume runs before any assertion, so the server is not left frozen for the rest of the
    // fixture.
    FServer.Resume();
    if (!ended) {
        // A process that never ended is killed and reaped before the assertion fails.
        FTonara.kill();
        FTonara.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still waiting on the stalled server";
    EXPECT_EQ(FTonara.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FTonara.exitCode(), 1);
    // The whole of standard error must be this one message.
    EXPECT_EQ(FTonara.readAllStandardError().trimmed(), QByteArray("Error: The sound server does not answer."));
    EXPECT_LT(tookMs, TPulseClient::AnswerTimeoutMs + 3000);
}
