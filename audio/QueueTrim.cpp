#include "audio/QueueTrim.h"

#include <algorithm>
#include <cmath>

TQueueTrim::TQueueTrim(int AChannels, qint64 ABlockBytes, qint64 AMostBytes)
    : FChannels(AChannels)
    , FBlockBytes(ABlockBytes)
    , FMostBytes(AMostBytes)
{}

const std::vector<int16_t> &TQueueTrim::Next(const std::vector<int16_t> &ABlock, qint64 AQueuedBytes, int ADropouts)
{
    FOut.clear();
    if (ABlock.empty())
        return FOut;
    if (ShedThis(AQueuedBytes, ADropouts)) {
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

bool TQueueTrim::ShedThis(qint64 AQueuedBytes, int ADropouts)
{
    if (AQueuedBytes > FMostBytes)
        return true;
    if (ADropouts != FDropouts)
        RanDry(ADropouts);
    if (FToShed > 0) {
        --FToShed;
        return true;
    }
    FLowest = FLowest < 0 ? AQueuedBytes : std::min(FLowest, AQueuedBytes);
    if (++FSeen < WindowBlocks)
        return false;
    WindowEnded();
    if (FToShed == 0)
        return false;
    --FToShed;
    return true;
}

// The cushion grows by two blocks, short of the most, and what was seen so
// far counts no more: it was seen before the output ran dry.
void TQueueTrim::RanDry(int ADropouts)
{
    FDropouts = ADropouts;
    FReserve = std::min(FReserve + 2 * FBlockBytes, FMostBytes - FBlockBytes);
    FCalm = 0;
    FToShed = 0;
    FLowest = -1;
    FSeen = 0;
}

void TQueueTrim::WindowEnded()
{
    FToShed = int(std::max<qint64>(0, FLowest - FReserve) / FBlockBytes);
    FLowest = -1;
    FSeen = 0;
    if (++FCalm < CalmWindows)
        return;
    FCalm = 0;
    FReserve = std::max<qint64>(0, FReserve - FBlockBytes);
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
