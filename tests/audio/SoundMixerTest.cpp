#include "audio/SoundClip.h"
#include "audio/SoundMixer.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One channel, so that a sample is a frame and the expectations read plainly.
constexpr TPcmFormat Mono{44100, 1};

std::shared_ptr<const TSoundClip> Constant(int16_t AValue, int AFrames)
{
    return TSoundClip::Of(QStringLiteral("constant"), Mono, std::vector<int16_t>(size_t(AFrames), AValue));
}

struct TClipPlay
{
    int16_t Value;
    int Frames;
    int Volume;
};

struct TMixCase
{
    const char *Name;
    std::vector<TClipPlay> Clips;
    int16_t Voice;              // what the block holds before the mix
    std::vector<int> Blocks;    // the sizes of the blocks mixed one after the other
    std::vector<int16_t> Heard; // all the blocks, one after the other
    bool BusyAfter;
};

class SoundMixerMix : public testing::TestWithParam<TMixCase>
{};

} // namespace

TEST_P(SoundMixerMix, AddsThePlayingSoundsToTheBlock)
{
    const TMixCase &mix = GetParam();
    TSoundMixer mixer(Mono);
    for (const TClipPlay &clip : mix.Clips)
        mixer.Play(Constant(clip.Value, clip.Frames), clip.Volume);
    std::vector<int16_t> heard;
    for (int frames : mix.Blocks) {
        std::vector<int16_t> block(size_t(frames), mix.Voice);
        mixer.MixInto(block.data(), frames);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_EQ(heard, mix.Heard);
    EXPECT_EQ(mixer.Busy(), mix.BusyAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundMixerMix,
    testing::Values(
        TMixCase{"Overlapping", {{1000, 4, 100}, {2000, 2, 100}}, 100, {4}, {3100, 3100, 1100, 1100}, false},
        TMixCase{"ClippedAbove", {{10000, 2, 100}, {10000, 2, 100}}, 20000, {2}, {32767, 32767}, false},
        TMixCase{"ClippedBelow", {{-20000, 2, 100}}, -20000, {2}, {-32768, -32768}, false},
        // Sounds that cancel within the sum are not clipped one by one.
        TMixCase{"SummedBeforeClipping", {{30000, 1, 100}, {-30000, 1, 100}}, 20000, {1}, {20000}, false},
        TMixCase{"HalfVolume", {{1000, 2, 50}}, 0, {2}, {500, 500}, false},
        TMixCase{"Muted", {{1000, 2, 0}}, 7, {2}, {7, 7}, false},
        TMixCase{"DoubleVolume", {{1000, 1, 200}}, 0, {1}, {2000}, false},
        TMixCase{"EndsWithinTheBlock", {{1000, 3, 100}}, 5, {5}, {1005, 1005, 1005, 5, 5}, false},
        TMixCase{"GoesOnInTheNextBlock", {{1000, 5, 100}}, 0, {3, 3}, {1000, 1000, 1000, 1000, 1000, 0}, false},
        TMixCase{"StillPlaying", {{1000, 5, 100}}, 0, {2}, {1000, 1000}, true},
        TMixCase{"NothingPlaying", {}, 9, {2}, {9, 9}, false}),
    CaseName<TMixCase>);

// Mixing over a block longer than the mixer's own chunk keeps every sample.
TEST(SoundMixer, MixesBlocksOfAnyLength)
{
    TSoundMixer mixer(Mono);
    mixer.Play(Constant(3, 5000), 100);
    std::vector<int16_t> block(4000, 1);
    mixer.MixInto(block.data(), int(block.size()));
    EXPECT_EQ(block, std::vector<int16_t>(4000, 4));
    block.assign(1500, 0);
    mixer.MixInto(block.data(), int(block.size()));
    EXPECT_EQ(std::count(block.begin(), block.end(), 3), 1000);
    EXPECT_FALSE(mixer.Busy());
}

TEST(SoundMixer, StopAllSilencesEverySound)
{
    TSoundMixer mixer(Mono);
    mixer.Play(Constant(1000, 100), 100);
    mixer.Play(Constant(2000, 100), 100);
    std::vector<int16_t> block(10, 0);
    mixer.MixInto(block.data(), 10);
    ASSERT_TRUE(mixer.Busy());
    mixer.StopAll();
    EXPECT_FALSE(mixer.Busy());
    block.assign(10, 4);
    mixer.MixInto(block.data(), 10);
    EXPECT_EQ(block, std::vector<int16_t>(10, 4));
}

namespace {

// The sum the playing sounds add to one silent frame, moving them on by it.
int16_t NextFrame(TSoundMixer &AMixer)
{
    int16_t frame = 0;
    AMixer.MixInto(&frame, 1);
    return frame;
}

} // namespace

// Beyond the bound a new sound takes an ended sound's place first, else the
// oldest one's, never a later one's.
TEST(SoundMixer, KeepsTheNewestBeyondTheBound)
{
    TSoundMixer mixer(Mono);
    mixer.Play(Constant(1000, 10), 100);
    for (int i = 0; i < TSoundMixer::MaxSounds; ++i)
        mixer.Play(Constant(1, 10), 100);
    EXPECT_EQ(NextFrame(mixer), TSoundMixer::MaxSounds) << "the oldest gave way";

    TSoundMixer ending(Mono);
    ending.Play(Constant(1000, 100), 100);
    for (int i = 1; i < TSoundMixer::MaxSounds; ++i)
        ending.Play(Constant(1, 1), 100);
    ASSERT_EQ(NextFrame(ending), 1000 + TSoundMixer::MaxSounds - 1);
    ending.Play(Constant(2, 10), 100);
    EXPECT_EQ(NextFrame(ending), 1000 + 2) << "an ended sound gave way, the oldest still plays";
}

TEST(SoundMixer, RefusesAClipOfAnotherFormat)
{
    TSoundMixer mixer(Mono);
    const auto stereo = TSoundClip::Of(QStringLiteral("stereo"), TPcmFormat{44100, 2}, std::vector<int16_t>(4, 1));
    EXPECT_THROW(mixer.Play(stereo, 100), std::invalid_argument);
    EXPECT_FALSE(mixer.Busy());
}

// Sounds started and stopped from other threads while one thread mixes: every
// block stays within what the playing sounds can add (run under the thread
// sanitizer in CI to catch a race).
TEST(SoundMixer, PlaysFromOtherThreadsWhileMixing)
{
    TSoundMixer mixer(Mono);
    std::atomic<bool> done = false;
    std::thread player([&] {
        for (int i = 0; i < 2000; ++i) {
            mixer.Play(Constant(1, 300), 100);
            if (i % 100 == 0)
                mixer.StopAll();
        }
        done = true;
    });
    std::vector<int16_t> block(256);
    while (!done) {
        block.assign(block.size(), 0);
        mixer.MixInto(block.data(), int(block.size()));
        for (int16_t sample : block)
            ASSERT_LE(sample, TSoundMixer::MaxSounds);
    }
    player.join();
}
