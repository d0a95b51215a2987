#include "audio/SoundboardPlayer.h"

#include "audio/PulsePlaybackStream.h"
#include "audio/SoundClip.h"

#include <cstring>

namespace {

constexpr TPcmFormat Format{};
// What the server holds: a sound is heard at most this much after its Play.
constexpr qint64 QueueMs = 40;
// How often the stream is looked at for a failure or for having been idle long enough.
constexpr int WatchIntervalMs = 100;

} // namespace

TSoundboardPlayer::TSoundboardPlayer(QObject *AParent)
    : QObject(AParent)
    , FMixer(Format)
{
    FWatchTimer.setInterval(WatchIntervalMs);
    connect(&FWatchTimer, &QTimer::timeout, this, &TSoundboardPlayer::Watch);
}

TSoundboardPlayer::~TSoundboardPlayer()
{
    Close();
}

void TSoundboardPlayer::Play(std::shared_ptr<const TSoundClip> AClip, int AVolumePercent)
{
    if (!FOutput) {
        // Starts with the first frame: the sound follows at once, whatever the queue holds.
        const TPulsePlaybackStream::TQueue queue{Format.BytesForMs(QueueMs), Format.BytesPerFrame()};
        FOutput = std::make_unique<TPulsePlaybackStream>(
            Format, queue, [this](char *AData, qint64 ABytes, bool) { return Mix(AData, ABytes); }, QString(),
            "Soundboard");
        FWatchTimer.start();
    }
    FMixer.Play(std::move(AClip), AVolumePercent);
    FSinceSound.start();
}

void TSoundboardPlayer::StopAll()
{
    FMixer.StopAll();
}

void TSoundboardPlayer::Close()
{
    FWatchTimer.stop();
    FOutput.reset();
    FMixer.StopAll();
}

// The server's thread takes the sounds, with silence between them, as it
// needs them; this only looks after the stream.
void TSoundboardPlayer::Watch()
{
    const QString failure = FOutput->Failure();
    if (!failure.isEmpty()) {
        Close();
        emit Failed(failure);
        return;
    }
    if (FMixer.Busy())
        FSinceSound.start();
    else if (FSinceSound.elapsed() >= IdleCloseMs)
        Close();
}

// On the server's thread: the playing sounds over silence.
qint64 TSoundboardPlayer::Mix(char *AData, qint64 ABytes)
{
    const qint64 frames = ABytes / Format.BytesPerFrame();
    std::memset(AData, 0, size_t(frames * Format.BytesPerFrame()));
    FMixer.MixInto(reinterpret_cast<int16_t *>(AData), int(frames));
    return frames * Format.BytesPerFrame();
}
