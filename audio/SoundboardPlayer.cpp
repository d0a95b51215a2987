#include "audio/SoundboardPlayer.h"

#include "audio/PulsePlaybackStream.h"
#include "audio/SoundClip.h"

namespace {

constexpr TPcmFormat Format{};
// What the server holds: a sound is heard at most this much after its Play.
constexpr qint64 QueueMs = 40;
constexpr int FeedIntervalMs = 10;

} // namespace

TSoundboardPlayer::TSoundboardPlayer(QObject *AParent)
    : QObject(AParent)
    , FMixer(Format)
{
    FFeedTimer.setTimerType(Qt::PreciseTimer);
    FFeedTimer.setInterval(FeedIntervalMs);
    connect(&FFeedTimer, &QTimer::timeout, this, &TSoundboardPlayer::Feed);
}

TSoundboardPlayer::~TSoundboardPlayer()
{
    Close();
}

void TSoundboardPlayer::Play(std::shared_ptr<const TSoundClip> AClip, int AVolumePercent)
{
    if (!FOutput) {
        const qint64 queue = Format.BytesForMs(QueueMs);
        // Starts at the first write: the sound follows at once, whatever the queue holds.
        FOutput =
            std::make_unique<TPulsePlaybackStream>(Format, queue, Format.BytesPerFrame(), QString(), "Soundboard");
        FFeedTimer.start();
    }
    FMixer.Play(std::move(AClip), AVolumePercent);
    FSinceSound.start();
    Feed();
}

void TSoundboardPlayer::StopAll()
{
    FMixer.StopAll();
}

void TSoundboardPlayer::Close()
{
    FFeedTimer.stop();
    FOutput.reset();
    FMixer.StopAll();
}

// Keeps the server's queue full, with silence between the sounds.
void TSoundboardPlayer::Feed()
{
    const QString failure = FOutput->Failure();
    if (!failure.isEmpty()) {
        Close();
        emit Failed(failure);
        return;
    }
    if (FMixer.Busy())
        FSinceSound.start();
    else if (FSinceSound.elapsed() >= IdleCloseMs) {
        Close();
        return;
    }
    const int frames = int(FOutput->WritableBytes() / Format.BytesPerFrame());
    if (frames <= 0)
        return;
    FBlock.assign(size_t(frames) * Format.Channels, 0);
    FMixer.MixInto(FBlock.data(), frames);
    FOutput->Write(reinterpret_cast<const char *>(FBlock.data()), qint64(FBlock.size() * sizeof(int16_t)));
}
