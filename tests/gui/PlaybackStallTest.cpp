#include "audio/PreviewPlayer.h"
#include "gui/MediaPlayer.h"
#include "support/AudioFiles.h"
#include "support/SharedPulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/WaitFor.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Rate = TPulseServer::Rate;
constexpr int StallMs = 300;

// A player of a sound file, playing it once made: the preview, or the main
// window's playback of a result.
struct TStallCase
{
    const char *Name;
    std::unique_ptr<QObject> (*Play)(const QString &AFile);
    friend void PrintTo(const TStallCase &ACase, std::ostream *AOut) { *AOut << ACase.Name; }
};

std::unique_ptr<QObject> Preview(const QString &AFile)
{
    auto player = std::make_unique<TPreviewPlayer>();
    player->Start(AFile, {});
    return player;
}

std::unique_ptr<QObject> ResultPlayback(const QString &AFile)
{
    auto player = std::make_unique<TMediaPlayer>();
    player->SetFileName(AFile);
    player->Open();
    player->Play();
    return player;
}

class PlaybackUnderAStall : public ::testing::TestWithParam<TStallCase>
{};

} // namespace

// Work on the window's thread (a slow call, a nested check) must not be heard:
// the thread stops for 300 ms in the middle of a steady tone, and what the
// speakers got has no gap.
TEST_P(PlaybackUnderAStall, LeavesNoGapInTheSound)
{
    if (!TSharedPulseServer::Server)
        GTEST_SKIP() << "pulseaudio is not installed";
    TPulseServer &server = *TSharedPulseServer::Server;
    ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
    QTemporaryDir folder;
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(WriteSineWav(tone, 6));
    ASSERT_TRUE(server.StartRecording());

    const std::unique_ptr<QObject> player = GetParam().Play(tone);
    ASSERT_TRUE(WaitUntil([&] { return SoundAnalysis::FirstLoudSample(server.Recorded()).has_value(); }, 10000));
    QTest::qWait(500);
    QThread::msleep(StallMs);
    QTest::qWait(1000);
    const std::vector<int16_t> heard = server.StopRecording();

    const std::optional<size_t> start = SoundAnalysis::FirstLoudSample(heard);
    ASSERT_TRUE(start.has_value());
    ASSERT_GT(heard.size(), *start + size_t(Rate) * 3 / 2) << "the tone stopped early";
    EXPECT_LT(SoundAnalysis::LongestQuiet(heard, *start, heard.size()), size_t(Rate / 50))
        << "a gap of 20 ms or more";
}

INSTANTIATE_TEST_SUITE_P(Players, PlaybackUnderAStall,
                         ::testing::Values(TStallCase{"Preview", &Preview},
                                           TStallCase{"ResultPlayback", &ResultPlayback}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });
