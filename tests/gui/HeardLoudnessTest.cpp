// An effect that makes speech much quieter or louder (Robot takes 14 dB away)
// is heard as loud as the speech that went in, in the preview and in the
// playback of Play's result, while the file Play writes keeps the effect's
// own level.

#include "audio/PreviewPlayer.h"
#include "gui/AppSession.h"
#include "identity/AppIdentity.h"
#include "support/SharedPulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/WaitFor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const TVoice Robot{{}, TEffectChoice(QStringLiteral("Robot"))};

// Sound energy: an effect's tail makes the sound longer, not louder.
double Energy(const std::vector<int16_t> &ASamples)
{
    return std::pow(SoundAnalysis::Rms(ASamples), 2) * double(ASamples.size());
}

double ChangeDb(const std::vector<int16_t> &AFrom, const std::vector<int16_t> &ATo)
{
    return 10 * std::log10(Energy(ATo) / Energy(AFrom));
}

class HeardLoudness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TSharedPulseServer::Server)
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(Server().IsRunning()) << Server().Error().toStdString();
        FSavedDataFolder = AppDataFolder;
        AppDataFolder = FFolder.path() + QLatin1Char('/');
        ASSERT_TRUE(SoundAnalysis::MakeSpeech(Speech(), QStringLiteral("the quick brown fox jumps over the lazy dog")));
    }

    void TearDown() override { AppDataFolder = FSavedDataFolder; }

    static TPulseServer &Server() { return *TSharedPulseServer::Server; }
    QString Speech() const { return FFolder.filePath(QStringLiteral("speech.wav")); }

    // What the speakers got while APlaying held, and a moment after.
    static std::vector<int16_t> HeardWhile(const std::function<bool()> &APlaying)
    {
        EXPECT_TRUE(WaitUntil([&] { return !APlaying(); }, 30000));
        QTest::qWait(300);
        return Server().StopRecording();
    }

    QTemporaryDir FFolder;
    QString FSavedDataFolder;
};

} // namespace

TEST_F(HeardLoudness, ThePreviewIsAsLoudAsTheInput)
{
    TPreviewPlayer preview;
    ASSERT_TRUE(Server().StartRecording());
    preview.Start(Speech(), Robot);
    const std::vector<int16_t> heard = HeardWhile([&] { return preview.IsPlaying(); });
    EXPECT_NEAR(ChangeDb(SoundAnalysis::DecodeMono(Speech()), heard), 0, 4);
}

TEST_F(HeardLoudness, PlaysResultIsAsLoudAsTheInputAndItsFileAsTheEffectMadeIt)
{
    TSoundListModel list;
    TAppSession session(&list, nullptr);
    ASSERT_TRUE(Server().StartRecording());
    session.StartRun(list.Add(Speech()), Robot);
    ASSERT_TRUE(WaitUntil([&] { return session.State() != TAppSession::TState::Processing; }, 60000));
    ASSERT_EQ(session.State(), TAppSession::TState::Playing);
    const std::vector<int16_t> heard = HeardWhile([&] { return session.State() == TAppSession::TState::Playing; });
    const std::vector<int16_t> speech = SoundAnalysis::DecodeMono(Speech());
    EXPECT_NEAR(ChangeDb(speech, heard), 0, 4);
    EXPECT_LT(ChangeDb(speech, SoundAnalysis::DecodeMono(WorkFile())), -8) << "Play writes the effect's own level";
}
