#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// Keeps what waits in a queue before an output from settling above what the
// output needs. Blocks come in at the pace the output takes them, so a backlog
// picked up once (a burst from the input at the start, an effect that gave a
// little more than it took) would otherwise stay and be heard as delay for the
// rest of the run. What the queue held at its lowest over a while is such a
// backlog: it is shed from the blocks that come, what is shed first
// crossfaded into what is kept after it so that no click is heard. A queue above its most
// sheds at once.
// A backlog is also a cushion: once the output ran dry, two blocks of it are
// kept for each dropout, and given back a block at a time while it stays calm,
// so a busy machine trades a little delay for fewer gaps and an idle one has
// neither. An effect that gives its sound in pieces larger than what the
// output holds keeps the rest of a piece, and a block more.
class TQueueTrim
{
public:
    // Blocks over which the lowest is taken: about half a second of 256-frame blocks at 44.1 kHz.
    static constexpr int WindowBlocks = 86;
    // Windows without a dropout after which a block of the cushion is given back: about 10 s.
    static constexpr int CalmWindows = 20;

    // AServerBytes: what the output itself holds at most beyond the queue.
    TQueueTrim(int AChannels, qint64 ABlockBytes, qint64 AServerBytes, qint64 AMostBytes);

    // What to queue for ABlock (interleaved samples), given how many bytes
    // the queue holds now and how often the output ran dry so far: ABlock as
    // it is, what is left of it with what was shed before it crossfaded in,
    // or nothing when the whole of ABlock is shed.
    const std::vector<int16_t> &Next(const std::vector<int16_t> &ABlock, qint64 AQueuedBytes, int ADropouts = 0);
    // Bytes shed so far.
    qint64 Shed() const { return FShedBytes; }
    // What is kept as a cushion now, in bytes.
    qint64 Reserve() const { return FReserve; }

private:
    int FChannels;
    qint64 FBlockBytes;
    qint64 FServerBytes;
    qint64 FMostBytes;
    qint64 FLowest = -1;
    int FSeen = 0;
    qint64 FToShed = 0; // bytes still to be shed from the last window's backlog
    qint64 FShedBytes = 0;
    int FDropouts = 0;
    qint64 FReserve = 0;
    qint64 FLargest = 0; // the largest block given in this window
    int FCalm = 0;
    std::vector<int16_t> FHeld;
    std::vector<int16_t> FOut;

    qint64 ShedBytes(qint64 AQueuedBytes, qint64 ABlockBytes, int ADropouts);
    void RanDry(int ADropouts);
    qint64 Kept() const;
    void WindowEnded();
    void Crossfade();
};
