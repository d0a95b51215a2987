/*
 * Checks the rig the other sound tests rely on: a private server whose speaker output can be
 * recorded and whose microphone can be fed. The fixture tests play a tone with paplay and find it
 * in the recording, feed speech to the microphone and compare it with what parec captured, and
 * attach a second TPulseServer to the running one to check it adds and removes only its own
 * devices. The parameterised test plants clicks at a known delay in a synthetic recording and
 * checks that SoundAnalysis::CommonDelayMs finds that delay.
 */
#include "support/CaseName.h"
#include "support/PulseServerFixture.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"
#include "support/TestFolder.h"
#include "support/WaitFor.h"

#include <QProcess>
#include <ostream>
#include <gtest/gtest.h>
#include <ostream>

// The sound tests' rig itself: what is played reaches the recording of the
// speakers, and what the microphone is fed reaches a program recording it.
class PulseServerTest : public TPulseServerFixture
{
protected:
    // Holds the generated sound files for each test.
    TTestFolder FFolder;
};

TEST_F(PulseServerTest, WhatIsPlayedIsRecordedFromTheSpeakers)
{
    const QString tone = FFolder.FilePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 1.0));
    ASSERT_TRUE(FServer.StartRecording());
    ASSERT_EQ(SoundInputs::Run(QStringLiteral("paplay"), {tone}), 0);
    const std::vector<int16_t> heard = FServer.StopRecording();

    const auto start = SoundAnalysis::FirstLoudSample(heard);
    ASSERT_TRUE(start.has_value());
    // Starts 4410 samples after the onset so that the tone's attack does not skew the frequency
    // estimate.
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, *start + 4410, *start + 30000), 440, 2);
    EXPECT_TRUE(FServer.RecordingStartMs().has_value());
}

TEST_F(PulseServerTest, TheMicrophoneDeliversWhatItIsFedInRealTime)
{
    const QString speech = FFolder.FilePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(SoundAnalysis::MakeSpeech(speech, QStringLiteral("one two three, testing the microphone")));
    const std::vector<int16_t> spoken = SoundAnalysis::DecodeMono(speech);
    ASSERT_FALSE(spoken.empty());

    QProcess parec;
    parec.start(QStringLiteral("parec"), {QStringLiteral("--device=") + TPulseServer::MicrophoneName(),
                                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                          QStringLiteral("--channels=1"), QStringLiteral("--raw")});
    ASSERT_TRUE(parec.waitForStarted());
    // Fed only once the recorder streams, so nothing is spoken before anyone listens.
    ASSERT_TRUE(parec.waitForReadyRead(10000));
    const int64_t fedAt = TPulseServer::NowMs();
    FServer.FeedMicrophone(spoken);
    // The feed finishes in real time, so this wait also measures how long it lasted for the check
    // below.
    ASSERT_TRUE(WaitUntil([&] { return !FServer.MicrophoneBusy(); }, 30000));
    const int64_t tookMs = TPulseServer::NowMs() - fedAt;
    // Gives parec time to capture the tail of the feed before it is killed.
    QTest::qWait(300);
    parec.kill();
    parec.waitForFinished();
    const QByteArray bytes = parec.readAllStandardOutput();
    // Two bytes per s16le sample; an odd trailing byte is dropped.
    std::vector<int16_t> heard(bytes.size() / 2);
    std::memcpy(heard.data(), bytes.constData(), heard.size() * 2);

    // Real time: the feed takes about as long as the speech lasts, not a burst.
    EXPECT_GT(tookMs, static_cast<int64_t>(spoken.size()) * 1000 / TPulseServer::Rate - 300);
    const auto alignment = SoundAnalysis::Align(spoken, heard, TPulseServer::Rate * 2);
    EXPECT_GT(alignment.Correlation, 0.95);
}

TEST_F(PulseServerTest, AttachedToARunningServerItsDevicesComeAndGoWithIt)
{
    // The private server stands for the user's: without the rig's own devices first.
    FServer.Pactl({QStringLiteral("unload-module"), QStringLiteral("module-pipe-source")});
    // With both devices gone, the attached server has to load them itself, and the module lists
    // show whether it removes them again.
    FServer.Pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")});
    QByteArray before, during, after;
    FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &before);
    {
        // The scope ends before the final module listing, so that listing shows what the
        // destruction of attached leaves behind.
        TPulseServer attached(TPulseServer::TKind::Running);
        ASSERT_TRUE(attached.IsRunning()) << attached.Error().toStdString();
        // A module loaded through the attached server must also be gone after it closes.
        EXPECT_FALSE(
            attached.LoadModule(QStringLiteral("module-null-sink"), {QStringLiteral("sink_name=extra")}).isEmpty());
        FServer.Pactl({QStringLiteral("list"), QStringLiteral("short")}, &during);
        EXPECT_TRUE(during.contains(TPulseServer::SinkName().toUtf8()));
        EXPECT_TRUE(during.contains(TPulseServer::MicrophoneName().toUtf8()));

        ASSERT_TRUE(attached.StartRecording(TPulseServer::MicrophoneName()));
        attached.FeedMicrophone(SoundAnalysis::Sine(440, 0.5, 10000));
        ASSERT_TRUE(WaitUntil([&] { return !attached.MicrophoneBusy(); }, 10000));
        QTest::qWait(200);
        EXPECT_NEAR(SoundAnalysis::DominantFrequency(attached.StopRecording()), 440, 2);
    }
    FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &after);
    // Any module left by the attached server, including the extra sink, makes the lists differ.
    EXPECT_EQ(after, before);
}

TEST_F(PulseServerTest, AttachingWhereTheDevicesNamesAreTakenLoadsNothing)
{
    QByteArray before, after;
    FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &before);
    {
        // FServer still has its sink and microphone, so attaching fails and names the sink it
        // found taken, without loading anything.
        TPulseServer attached(TPulseServer::TKind::Running);
        EXPECT_FALSE(attached.IsRunning());
        EXPECT_TRUE(attached.Error().contains(TPulseServer::SinkName())) << attached.Error().toStdString();
    }
    FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &after);
    EXPECT_EQ(after, before);
}

// Clicks over a steady tone, as a recording would hold them ADelayMs after
// they were due, with an echo at half their height 200 ms later where asked.
struct TClickCase
{
    const char *Name;
    int Seconds;
    // Negative for clicks that appear before they were due.
    long DelayMs;
    bool Echo;
};

// Lets gtest print a failing case by its name.
void PrintTo(const TClickCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class CommonDelayTest : public ::testing::TestWithParam<TClickCase>
{};

TEST_P(CommonDelayTest, IsTheDirectSoundsDelayHoweverLongTheRecording)
{
    const TClickCase &c = GetParam();
    constexpr int Rate = SoundAnalysis::Rate;
    // Three seconds longer than the clicks span, so a click shifted by DelayMs plus the 200 ms
    // echo and its 5 ms length stays inside the vector.
    std::vector<int16_t> recording = SoundAnalysis::Sine(300, c.Seconds + 3, 3000);
    std::vector<long> dueMs;
    // A fixed-seed generator makes the gaps between clicks vary between 500 and 800 ms, so no
    // period is mistaken for the delay, and every run sees the same clicks.
    uint32_t state = 1;
    for (long at = 500; at < c.Seconds * 1000; at += 500 + long(state % 301)) {
        state = state * 1103515245u + 12345u;
        dueMs.push_back(at);
        // Each click is Rate/200 samples of alternating ±height, which is 5 ms; with no echo its
        // height is 0 and the inner loop writes nothing.
        for (const auto &[shiftMs, height] :
             {std::pair{c.DelayMs, 20000}, std::pair{c.DelayMs + 200, c.Echo ? 10000 : 0}})
            for (size_t i = 0, first = size_t(at + shiftMs) * Rate / 1000; i < Rate / 200 && height > 0; ++i)
                recording[first + i] = int16_t(i % 2 ? height : -height);
    }
    // The delay found from the peak envelope must be within 1 ms of the planted one, whatever the
    // length, with an echo, and when the clicks come early.
    EXPECT_NEAR(SoundAnalysis::CommonDelayMs(SoundAnalysis::PeakEnvelopeMs(recording), dueMs, -100, 1999), c.DelayMs,
                1);
}

INSTANTIATE_TEST_SUITE_P(Clicks, CommonDelayTest,
                         ::testing::Values(TClickCase{"TenSeconds", 10, 45, false},
                                           TClickCase{"TwoMinutes", 120, 45, false},
                                           TClickCase{"FiveMinutes", 300, 45, false},
                                           TClickCase{"TwoMinutesWithEcho", 120, 45, true},
                                           TClickCase{"TwoMinutesEarly", 120, -20, false}),
                         CaseName<TClickCase>);
