#include "audio/QueueTrim.h"

#include <algorithm>
#include <cmath>

TQueueTrim::TQueueTrim(int AChannels, qint64 AMostBytes)
    : FChannels(AChannels)
    , FMostBytes(AMostBytes)
{}

const std::vector<int16_t> &TQueueTrim::Next(const std::vector<int16_t> &ABlock, qint64 AQueuedBytes)
{
    FOut.clear();
    if (ABlock.empty())
        return FOut;
    if (ShedThis(AQueuedBytes, qint64(ABlock.size() * sizeof(int16_t)))) {
        // The first block shed goes on from what was queued: it is the one
        // faded out into the next block kept.
        if (FHeld.empty())
            FHeld = ABlock;
        ++FShed;
        return FOut;
    }
    if (FHeld.empty())
        FOut = ABlock;
    else
        Crossfade(ABlock);
    return FOut;
}

bool TQueueTrim::ShedThis(qint64 AQueuedBytes, qint64 ABlockBytes)
{
    if (AQueuedBytes > FMostBytes)
        return true;
    if (FToShed > 0) {
        --FToShed;
        return true;
    }
    FLowest = FLowest < 0 ? AQueuedBytes : std::min(FLowest, AQueuedBytes);
    if (++FSeen < WindowBlocks)
        return false;
    FToShed = int(FLowest / ABlockBytes);
    FLowest = -1;
    FSeen = 0;
    if (FToShed == 0)
        return false;
    --FToShed;
    return true;
}

// The held block fades out while ABlock fades in over the length of the
// shorter, then ABlock goes on alone: the held block's start continues what
// was queued before it, so the join is smooth on both sides.
void TQueueTrim::Crossfade(const std::vector<int16_t> &ABlock)
{
    FOut = ABlock;
    const size_t frames = std::min(FHeld.size(), ABlock.size()) / size_t(FChannels);
    for (size_t i = 0; i < frames; ++i) {
        const float in = float(i + 1) / float(frames + 1);
        for (int c = 0; c < FChannels; ++c) {
            const size_t k = i * size_t(FChannels) + size_t(c);
            FOut[k] = int16_t(std::lround(FHeld[k] * (1 - in) + ABlock[k] * in));
        }
    }
    FHeld.clear();
}
