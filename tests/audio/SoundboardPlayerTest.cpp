#include "audio/SoundClip.h"
#include "audio/SoundServerError.h"
#include "audio/SoundboardPlayer.h"
#include "support/PulseServerFixture.h"
#include "support/ScopedEnv.h"
#include "support/SoundAnalysis.h"
#include "support/TestFolder.h"
#include "support/WaitFor.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr int Rate = TPulseServer::Rate;

std::shared_ptr<const TSoundClip> ToneClip(double AHz, double ASeconds, int AAmplitude)
{
    return TSoundClip::Of(QStringLiteral("tone"), TPcmFormat{}, SoundAnalysis::Sine(AHz, ASeconds, AAmplitude, 2));
}

} // namespace

// The soundboard without live voice, against a private sound server whose
// null sink is the speakers.
class SoundboardPlayer : public TPulseServerFixture
{
protected:
    // The playback streams the server has, of any program.
    int Streams() const
    {
        QByteArray out;
        FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &out);
        return int(out.count('\n'));
    }
};

// Two sounds overlap on the speakers, each at its own volume; the stream is
// there only while the soundboard plays, and comes back at the next sound.
TEST_F(SoundboardPlayer, PlaysOverlappingSoundsToTheSpeakersAndClosesWhenIdle)
{
    TSoundboardPlayer player;
    ASSERT_TRUE(FServer.StartRecording());
    // The first sound outlasts the wait for the second even on a busy machine.
    player.Play(ToneClip(1000, 2.0, 8000), 100);
    QTest::qWait(300);
    player.Play(ToneClip(1500, 0.5, 8000), 50);
    EXPECT_TRUE(player.Busy());
    ASSERT_TRUE(WaitUntil([&] { return !player.Busy(); }, 5000));
    QTest::qWait(300);
    const std::vector<int16_t> heard = FServer.StopRecording();
    EXPECT_NEAR(SoundAnalysis::LoudestAt(heard, 1000), 8000, 800);
    EXPECT_NEAR(SoundAnalysis::LoudestAt(heard, 1500), 4000, 400);
    // Some 100 ms hold both at their full levels: the second did not cut the first short.
    bool together = false;
    for (size_t at = 0; at + Rate / 10 <= heard.size(); at += Rate / 10)
        together = together
                   || (SoundAnalysis::AmplitudeAt(heard, 1000, at, at + Rate / 10) > 7000
                       && SoundAnalysis::AmplitudeAt(heard, 1500, at, at + Rate / 10) > 3500);
    EXPECT_TRUE(together);

    EXPECT_TRUE(player.Open());
    EXPECT_EQ(Streams(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !player.Open(); }, TSoundboardPlayer::IdleCloseMs + 2000));
    EXPECT_TRUE(WaitUntil([&] { return Streams() == 0; }, 2000));

    ASSERT_TRUE(FServer.StartRecording());
    player.Play(ToneClip(1000, 0.3, 8000), 100);
    EXPECT_TRUE(player.Open());
    ASSERT_TRUE(WaitUntil([&] { return !player.Busy(); }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(SoundAnalysis::FirstLoudSample(FServer.StopRecording()).has_value()) << "not heard after reopening";
}

// What was queued before the stop still plays, a few hundredths of a second.
TEST_F(SoundboardPlayer, StopAllSilencesTheSpeakersAtOnce)
{
    TSoundboardPlayer player;
    ASSERT_TRUE(FServer.StartRecording());
    player.Play(ToneClip(1000, 5, 8000), 100);
    ASSERT_TRUE(WaitUntil([&] { return SoundAnalysis::FirstLoudSample(FServer.Recorded()).has_value(); }, 5000));
    QTest::qWait(300);
    const size_t stoppedAt = FServer.Recorded().size();
    player.StopAll();
    EXPECT_FALSE(player.Busy());
    QTest::qWait(1000);
    const std::vector<int16_t> heard = FServer.StopRecording();
    EXPECT_LT(SoundAnalysis::LastLoudSample(heard), stoppedAt + Rate / 5);
}

// No sound server: the first Play says so and nothing is left open.
TEST(SoundboardPlayerWithoutServer, SaysSoAtPlay)
{
    TTestFolder folder;
    const TScopedEnv server("PULSE_SERVER", "unix:" + folder.FilePath(QStringLiteral("none")).toUtf8());
    TSoundboardPlayer player;
    EXPECT_THROW(player.Play(ToneClip(1000, 0.3, 8000), 100), ESoundServerError);
    EXPECT_FALSE(player.Open());
    EXPECT_FALSE(player.Busy());
}

// The server going away while a sound plays: Failed tells, the player closes.
TEST_F(SoundboardPlayer, AServerGoneWhilePlayingFails)
{
    TSoundboardPlayer player;
    QSignalSpy failed(&player, &TSoundboardPlayer::Failed);
    player.Play(ToneClip(1000, 5, 8000), 100);
    FServer.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !failed.isEmpty(); }, 10000));
    EXPECT_FALSE(player.Open());
    EXPECT_FALSE(player.Busy());
}
