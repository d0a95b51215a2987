/*
 * Mixes up to MaxSounds clips into the caller's blocks under one mutex. Play and StopAll move
 * clips out of the slots into local arrays, so they are released after the lock is dropped.
 * MixInto walks the block in stack-sized chunks, sums each slot's samples at its volume into
 * 32-bit values, and clips once per chunk.
 */
#include "audio/SoundMixer.h"

#include "audio/SoundClip.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int LoudestPercent = 400;
// The sum of the sounds is kept at full range on the stack, this many samples at a time.
constexpr size_t ChunkSamples = 1024;

int16_t Clipped(int32_t AValue)
{
    return int16_t(std::clamp<int32_t>(AValue, INT16_MIN, INT16_MAX));
}

} // namespace

TSoundMixer::TSoundMixer(const TPcmFormat &AFormat)
    : FFormat(AFormat)
{}

bool TSoundMixer::Ended(const TPlaying &APlaying)
{
    return !APlaying.Clip || APlaying.Position >= APlaying.Clip->Samples().size();
}

void TSoundMixer::Play(std::shared_ptr<const TSoundClip> AClip, int AVolumePercent)
{
    if (!AClip)
        return;
    if (AClip->Format().SampleRate != FFormat.SampleRate || AClip->Format().Channels != FFormat.Channels)
        throw std::invalid_argument("a sound of another format than the mixer's");
    // What is let go of is freed here, after the lock, never on the mixing thread.
    std::array<std::shared_ptr<const TSoundClip>, MaxSounds> released;
    std::shared_ptr<const TSoundClip> replaced;
    {
        const std::lock_guard lock(FLock);
        TPlaying *slot = &FPlaying[0];
        for (size_t i = 0; i < FPlaying.size(); ++i) {
            if (Ended(FPlaying[i]))
                released[i] = std::move(FPlaying[i].Clip);
            // The last free slot is taken; with none free, the one of lowest Order, which started
            // longest ago.
            if (!FPlaying[i].Clip || (slot->Clip && FPlaying[i].Order < slot->Order))
                slot = &FPlaying[i];
        }
        replaced = std::move(slot->Clip); // the oldest, when all were playing
        *slot = {std::move(AClip), 0, std::clamp(AVolumePercent, 0, LoudestPercent), ++FStarted};
    }
}

void TSoundMixer::StopAll()
{
    // Declared before the lock, so the stopped clips are destroyed after the unlock.
    std::array<std::shared_ptr<const TSoundClip>, MaxSounds> released;
    const std::lock_guard lock(FLock);
    for (size_t i = 0; i < FPlaying.size(); ++i)
        released[i] = std::move(FPlaying[i].Clip);
}

bool TSoundMixer::Busy() const
{
    const std::lock_guard lock(FLock);
    return std::any_of(FPlaying.begin(), FPlaying.end(), [](const TPlaying &APlaying) { return !Ended(APlaying); });
}

void TSoundMixer::MixInto(int16_t *ABlock, int AFrames)
{
    // Counted in samples, not frames: 256 stereo frames are 512 samples. A negative AFrames mixes
    // nothing.
    const size_t count = size_t(std::max(AFrames, 0)) * size_t(FFormat.Channels);
    const std::lock_guard lock(FLock);
    for (size_t done = 0; done < count; done += ChunkSamples)
        MixChunk(ABlock + done, std::min(ChunkSamples, count - done));
}

void TSoundMixer::MixChunk(int16_t *ABlock, size_t ACount)
{
    int32_t sum[ChunkSamples];
    // Starting from the block's content adds the sounds to it rather than replacing it.
    std::copy(ABlock, ABlock + ACount, sum);
    for (TPlaying &playing : FPlaying) {
        if (Ended(playing))
            continue;
        const std::vector<int16_t> &samples = playing.Clip->Samples();
        // Position counts samples into the clip. A clip shorter than the chunk adds only its rest
        // and then counts as ended.
        const size_t count = std::min(ACount, samples.size() - playing.Position);
        const int16_t *from = samples.data() + playing.Position;
        for (size_t i = 0; i < count; ++i)
            sum[i] += int32_t(from[i]) * playing.Volume / 100;
        playing.Position += count;
    }
    std::transform(sum, sum + ACount, ABlock, Clipped);
}

void TSoundMixer::AddClipped(int16_t *ATo, const int16_t *AFrom, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i)
        ATo[i] = Clipped(int32_t(ATo[i]) + AFrom[i]);
}
