#include "audio/QueueTrim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int Frames = 256;
constexpr qint64 BlockBytes = Frames * 2 * qint64(sizeof(int16_t));
constexpr double Rate = 44100;
constexpr double Hz = 440; // a block is not a whole number of its periods: a cut block would jump
constexpr qint64 MostBytes = 100 * 44100 / 1000 * 4; // 100 ms of stereo, as live voice's

// A queue that an output empties a block at a time, fed through a trim
// with a sine that goes on from block to block; keeps what was queued.
struct TQueueRun
{
    // The output holds three blocks of its own: the queue may fall that far below empty.
    static constexpr qint64 ServerBytes = 3 * BlockBytes;
    TQueueTrim Trim{2, BlockBytes, ServerBytes, MostBytes};
    int Dry = 0; // blocks the output had nothing for
    int Dropouts = 0; // as the output reports them
    qint64 Queued;
    long long Frame = 0;
    std::vector<int16_t> Heard;

    explicit TQueueRun(qint64 AQueued) : Queued(AQueued) {}

    void Blocks(int ACount) { Pieces(ACount, 1); }

    // An effect that gives APiece blocks at once every APiece blocks; the
    // output takes a block each time, and the queue runs dry when it has none.
    void Pieces(int ACount, int APiece)
    {
        for (int b = 0; b < ACount; ++b) {
            std::vector<int16_t> block;
            for (int i = 0; i < Frames * APiece && b % APiece == APiece - 1; ++i, ++Frame) {
                const auto sample = int16_t(std::lround(10000 * std::sin(2 * std::numbers::pi * Hz * Frame / Rate)));
                block.insert(block.end(), {sample, sample});
            }
            const std::vector<int16_t> &queued = Trim.Next(block, Queued, Dropouts);
            Heard.insert(Heard.end(), queued.begin(), queued.end());
            Queued += qint64(queued.size() * sizeof(int16_t)) - BlockBytes;
            Dry += Queued < -ServerBytes;
            Queued = std::max(Queued, -ServerBytes);
        }
    }

    // The largest step between two samples heard in a row.
    int LargestStep() const
    {
        int largest = 0;
        for (size_t i = 2; i < Heard.size(); i += 2)
            largest = std::max(largest, std::abs(Heard[i] - Heard[i - 2]));
        return largest;
    }
};

// What a 440 Hz sine of that amplitude moves by at most between two samples, with room for rounding.
const int SineStep = int(10000 * 2 * std::numbers::pi * Hz / Rate) + 2;
// A crossfade over a block adds at most the fade's own step between two
// sines of that amplitude; a cut moves by up to twice the amplitude.
const int FadeStep = SineStep + 2 * 10000 / Frames;

// A queue that the output empties before each block holds no backlog.
TEST(QueueTrim, AQueueAtItsNeedPassesEverySampleUntouched)
{
    TQueueRun run(0);
    run.Blocks(10 * TQueueTrim::WindowBlocks);
    EXPECT_EQ(run.Trim.Shed(), 0);
    EXPECT_EQ(run.Heard.size(), size_t(10 * TQueueTrim::WindowBlocks * Frames * 2));
    EXPECT_LE(run.LargestStep(), SineStep);
}

// A backlog of three and a half blocks that stays is shed, once, and
// smoothly; a block shed plainly would jump.
TEST(QueueTrim, ABacklogThatStaysIsShedOnceWithoutAClick)
{
    TQueueRun run(BlockBytes * 7 / 2);
    run.Blocks(TQueueTrim::WindowBlocks - 1);
    EXPECT_EQ(run.Trim.Shed(), 0) << "shed before the queue was seen long enough";
    run.Blocks(10 * TQueueTrim::WindowBlocks);
    EXPECT_EQ(run.Trim.Shed(), BlockBytes * 7 / 2);
    EXPECT_EQ(run.Queued, 0);
    EXPECT_LE(run.LargestStep(), FadeStep);
}

// A burst far above what the output needs goes at once, a block at a time.
TEST(QueueTrim, AQueueAboveItsMostShedsAtOnce)
{
    TQueueRun run(MostBytes + 4 * BlockBytes);
    run.Blocks(10);
    EXPECT_GE(run.Trim.Shed(), 4 * BlockBytes);
    EXPECT_LE(run.LargestStep(), FadeStep);
}

// A dropout keeps two blocks as a cushion; ten calm seconds give one back.
TEST(QueueTrim, ADropoutKeepsACushionThatCalmGivesBack)
{
    TQueueRun run(BlockBytes * 7 / 2);
    run.Dropouts = 1;
    run.Blocks(2 * TQueueTrim::WindowBlocks);
    EXPECT_EQ(run.Trim.Reserve(), 2 * BlockBytes);
    EXPECT_EQ(run.Trim.Shed(), 3 * BlockBytes / 2) << "shed into the cushion";
    run.Blocks(TQueueTrim::CalmWindows * TQueueTrim::WindowBlocks);
    EXPECT_EQ(run.Trim.Reserve(), BlockBytes);
    EXPECT_EQ(run.Trim.Shed(), 5 * BlockBytes / 2);
    run.Blocks(TQueueTrim::CalmWindows * TQueueTrim::WindowBlocks);
    EXPECT_EQ(run.Trim.Reserve(), 0);
    EXPECT_EQ(run.Trim.Shed(), 7 * BlockBytes / 2);
    EXPECT_EQ(run.Queued, 0);
    EXPECT_LE(run.LargestStep(), FadeStep);
}

// Pieces of six blocks with three held by the output: of a queue at seven
// blocks at its lowest, four are kept (the rest of a piece and one more).
// Kept at none, all seven went, and the output had nothing left for a piece
// that came late (live, a pitch shift ran dry a hundred times in 10 s).
TEST(QueueTrim, AnEffectsPiecesKeepWhatTheOutputWaitsFor)
{
    TQueueRun run(12 * BlockBytes);
    run.Pieces(60 * TQueueTrim::WindowBlocks, 6);
    EXPECT_EQ(run.Dry, 0);
    EXPECT_EQ(run.Trim.Shed(), 3 * BlockBytes);
    EXPECT_LE(run.LargestStep(), FadeStep);
}

} // namespace
