#include "audio/LiveFilterGraph.h"
#include "effects/VoiceGraph.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int Rate = TLiveFilterGraph::SampleRate;
constexpr int BlockFrames = 256; // as live voice pushes them

// Live voice pushes a block and takes what is ready; the output has to wait
// for the sound the graph still holds, most of all just before a piece comes
// out. That most, in ms, over AFrames of a 300 Hz tone after the first second.
double MostHeldBackMs(const QString &AGraph, int AFrames)
{
    TLiveFilterGraph graph(AGraph);
    std::vector<int16_t> block(size_t(BlockFrames) * TLiveFilterGraph::Channels);
    std::vector<int16_t> out;
    qint64 pushed = 0;
    qint64 most = 0;
    for (; pushed < AFrames; pushed += BlockFrames) {
        for (int i = 0; i < BlockFrames; ++i) {
            const auto value = int16_t(std::lround(8000 * std::sin(2 * M_PI * 300 * double(pushed + i) / Rate)));
            block[size_t(i) * 2] = block[size_t(i) * 2 + 1] = value;
        }
        graph.Push(block.data(), BlockFrames);
        const qint64 held = pushed + BlockFrames - qint64(out.size() / TLiveFilterGraph::Channels);
        if (pushed >= Rate)
            most = std::max(most, held);
        graph.Pull(out);
    }
    return 1000.0 * double(most) / Rate;
}

struct THoldCase
{
    const char *Name;
    int Semitones;
    TFormant Formant;
    double MostMs; // the rubberband settings' own figure, with a little room
};

void PrintTo(const THoldCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class LivePitchShift : public ::testing::TestWithParam<THoldCase>
{};

// Resampled before the shift, going up held back 79 ms at 5 semitones and
// 101 ms at 12.
TEST_P(LivePitchShift, HoldsBackNoMoreThanItsWindowsNeed)
{
    const THoldCase &c = GetParam();
    const TVoice voice{{c.Semitones, c.Formant, TDenoise::Off, 0}, {}};
    EXPECT_LE(MostHeldBackMs(VoiceGraph(voice, TVoiceUse::Live), 4 * Rate), c.MostMs);
}

INSTANTIATE_TEST_SUITE_P(Voices, LivePitchShift,
                         ::testing::Values(THoldCase{"Up5Keep", 5, TFormant::Keep, 70},
                                           THoldCase{"Up5Shift", 5, TFormant::Shift, 70},
                                           THoldCase{"Up12Keep", 12, TFormant::Keep, 70},
                                           THoldCase{"Down5Keep", -5, TFormant::Keep, 70},
                                           THoldCase{"Down12Shift", -12, TFormant::Shift, 75}),
                         CaseName<THoldCase>);

} // namespace
