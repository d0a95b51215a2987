#pragma once

#include "audio/PcmFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class TSoundClip;

// Sounds played over one another into blocks of raw samples. Play and StopAll
// come from any thread; MixInto from the one thread that consumes the sound,
// which never allocates, frees or waits for more than the swap of a few
// pointers. A clip that ends is let go of on the next Play or StopAll, not on
// the mixing thread.
class TSoundMixer
{
public:
    // At most this many sounds at once; a further one replaces the oldest.
    static constexpr int MaxSounds = 16;

    explicit TSoundMixer(const TPcmFormat &AFormat = {});

    // Starts AClip at AVolumePercent (100: as it is; clamped to 0-400) over
    // whatever plays. Raises std::invalid_argument for a clip of another format.
    void Play(std::shared_ptr<const TSoundClip> AClip, int AVolumePercent);
    void StopAll();
    // Whether some sound has not played to its end.
    bool Busy() const;

    // Adds the sounds' next AFrames frames to ABlock (interleaved, the
    // mixer's format), clipped to the sample's range, and moves them on.
    void MixInto(int16_t *ABlock, int AFrames);

    // ATo[i] + AFrom[i], clipped to the sample's range.
    static void AddClipped(int16_t *ATo, const int16_t *AFrom, size_t ACount);

private:
    struct TPlaying
    {
        std::shared_ptr<const TSoundClip> Clip;
        size_t Position = 0; // the next sample
        int Volume = 100;
        unsigned long long Order = 0; // when it started, to find the oldest
    };

    const TPcmFormat FFormat;
    mutable std::mutex FLock;
    std::array<TPlaying, MaxSounds> FPlaying; // under FLock
    unsigned long long FStarted = 0;          // the same

    static bool Ended(const TPlaying &APlaying);
    void MixChunk(int16_t *ABlock, size_t ACount);
};
