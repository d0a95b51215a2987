#include "audio/QueueTrim.h"

#include <algorithm>
#include <cmath>

TQueueTrim::TQueueTrim(int AChannels, qint64 ABlockBytes, qint64 AServerBytes, qint64 AMostBytes)
    : FChannels(AChannels)
    , FBlockBytes(ABlockBytes)
    , FServerBytes(AServerBytes)
    , FMostBytes(AMostBytes)
{}

const std::vector<int16_t> &TQueueTrim::Next(const std::vector<int16_t> &ABlock, qint64 AQueuedBytes, int ADropouts)
{
    FOut.clear();
    if (ABlock.empty())
        return FOut;
    const qint64 bytes = qint64(ABlock.size() * sizeof(int16_t));
    FLargest = std::max(FLargest, bytes);
    const qint64 shed = ShedBytes(AQueuedBytes, bytes, ADropouts);
    FShedBytes += shed;
    const size_t shedSamples = size_t(shed) / sizeof(int16_t);
    // What is shed first goes on from what was queued: it is what fades out
    // into the sound kept after it.
    if (FHeld.empty())
        FHeld.assign(ABlock.begin(), ABlock.begin() + std::ptrdiff_t(shedSamples));
    if (shed == bytes)
        return FOut;
    FOut.assign(ABlock.begin() + std::ptrdiff_t(shedSamples), ABlock.end());
    if (!FHeld.empty())
        Crossfade();
    return FOut;
}

// How much of a block of ABlockBytes to shed, in whole frames; counted in
// bytes, as an effect's blocks need not be the input's size.
qint64 TQueueTrim::ShedBytes(qint64 AQueuedBytes, qint64 ABlockBytes, int ADropouts)
{
    if (AQueuedBytes > FMostBytes)
        return ABlockBytes;
    if (ADropouts != FDropouts)
        RanDry(ADropouts);
    if (FToShed == 0) {
        FLowest = FLowest < 0 ? AQueuedBytes : std::min(FLowest, AQueuedBytes);
        if (++FSeen < WindowBlocks)
            return 0;
        WindowEnded();
    }
    const qint64 frame = FChannels * qint64(sizeof(int16_t));
    const qint64 shed = std::min(FToShed, ABlockBytes) / frame * frame;
    FToShed = shed < frame ? 0 : FToShed - shed;
    return shed;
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

// An effect that gives its sound in pieces (a pitch shift's windows, a tempo
// change's) leaves the output waiting for the next piece: what the output
// holds covers part of that wait, the queue keeps the rest and a block for
// the pieces' unsteady pace. The last window's pieces are the measure: a
// single large piece at an effect's start is none.
qint64 TQueueTrim::Kept() const
{
    const qint64 wait = FLargest > FBlockBytes ? FLargest - FServerBytes + FBlockBytes : 0;
    return std::max(FReserve, wait);
}

void TQueueTrim::WindowEnded()
{
    FToShed = std::max<qint64>(0, FLowest - Kept());
    FLowest = -1;
    FLargest = 0;
    FSeen = 0;
    if (++FCalm < CalmWindows)
        return;
    FCalm = 0;
    FReserve = std::max<qint64>(0, FReserve - FBlockBytes);
}

// The held sound fades out while what follows it fades in, over the length
// of the shorter: the held sound's start continues what was queued before
// it, so the join is smooth on both sides.
void TQueueTrim::Crossfade()
{
    const size_t frames = std::min(FHeld.size(), FOut.size()) / size_t(FChannels);
    for (size_t i = 0; i < frames; ++i) {
        const float in = float(i + 1) / float(frames + 1);
        for (int c = 0; c < FChannels; ++c) {
            const size_t k = i * size_t(FChannels) + size_t(c);
            FOut[k] = int16_t(std::lround(FHeld[k] * (1 - in) + FOut[k] * in));
        }
    }
    FHeld.clear();
}
