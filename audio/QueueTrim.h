#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// Keeps what waits in a queue before an output from settling above what the
// output needs. Blocks come in at the pace the output takes them, so a backlog
// picked up once (a burst from the input at the start, an effect that gave a
// little more than it took) would otherwise stay and be heard as delay for the
// rest of the run. What the queue held at its lowest over a while is such a
// backlog: whole blocks of it are shed, the first of them crossfaded into the
// block kept after them so that no click is heard. A queue above its most
// sheds at once.
class TQueueTrim
{
public:
    // Blocks over which the lowest is taken: about half a second of 256-frame blocks at 44.1 kHz.
    static constexpr int WindowBlocks = 86;

    TQueueTrim(int AChannels, qint64 AMostBytes);

    // What to queue for ABlock (interleaved samples), given how many bytes
    // the queue holds now: ABlock as it is, ABlock with the first block shed
    // before it crossfaded in, or nothing when ABlock itself is shed.
    const std::vector<int16_t> &Next(const std::vector<int16_t> &ABlock, qint64 AQueuedBytes);
    // Blocks shed so far.
    long long Shed() const { return FShed; }

private:
    int FChannels;
    qint64 FMostBytes;
    qint64 FLowest = -1;
    int FSeen = 0;
    int FToShed = 0;
    long long FShed = 0;
    std::vector<int16_t> FHeld;
    std::vector<int16_t> FOut;

    bool ShedThis(qint64 AQueuedBytes, qint64 ABlockBytes);
    void Crossfade(const std::vector<int16_t> &ABlock);
};
