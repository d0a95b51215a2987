/*
 * Builds filter graphs from a voice's stages with VoiceGraph, compares them with exact strings,
 * and runs each one through the tool so that a bad filter option fails here. Further tests pin
 * down how stages combine with an effect. With default stages, BuildVoiceCommand and
 * VoiceFilterArguments give exactly the effect's own command and options. Live and preview graphs
 * are leveled and differ from the file graph. Live speech keeps its loudness within 4 dB for each
 * effect. Only the effect changes the length. Most voices come from Stages, and the
 * VoiceToolCommand fixture pins AppDataFolder for its tests and then puts the former value back.
 */
#include "effects/EffectPresets.h"
#include "effects/VoiceGraph.h"
#include "identity/AppIdentity.h"
#include "platform/CommandLine.h"
#include "support/AudioFiles.h"
#include "support/CaseName.h"
#include "support/SoundAnalysis.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/QtPrinters.h"

namespace {

// Expected file graph for +12 semitones with formants kept. The input is split in two: one copy
// gets half a second of padding and a pitch ratio of 2, and the other is muted. amix with
// duration=shortest then cuts the mix back to the input's length. Several cases below build their
// expected strings by replacing text in this one, so an edit here changes them too.
const QString PitchUpOctave =
    QStringLiteral("asplit[voice_in][voice_len];[voice_in]apad=pad_dur=0.5,rubberband=pitch=2:formant=preserved"
                   "[voice_pitched];[voice_len]volume=0[voice_mute];"
                   "[voice_pitched][voice_mute]amix=inputs=2:duration=shortest:normalize=0");

// One VoiceGraphOf parameter: the name that PrintTo and CaseName show, the voice, and the graph
// expected when the voice goes to a file.
struct TGraphCase
{
    const char *Name;
    TVoice Voice;
    QString Graph;
};

void PrintTo(const TGraphCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

// An empty AEffect leaves the effect default-constructed. Otherwise the named effect is chosen
// with ARate and ATempo; for example, "Custom" with 15 and 3 yields asetrate=44100*1.5 and
// atempo=1.5 in the graph below.
TVoice Stages(int APitch, TFormant AFormant, TDenoise ADenoise, double AGain, const char *AEffect = "", int ARate = 10,
              int ATempo = 2)
{
    // Tests the first character, so the default "" takes this branch.
    if (!*AEffect)
        return {{APitch, AFormant, ADenoise, AGain}, {}};
    return {{APitch, AFormant, ADenoise, AGain}, TEffectChoice(QString::fromUtf8(AEffect), ARate, ATempo)};
}

class VoiceGraphOf : public ::testing::TestWithParam<TGraphCase>
{};

// Exact text is compared, so the stage order counts: denoise, pitch, effect, then volume, as
// EveryStageAroundCustom shows.
TEST_P(VoiceGraphOf, StagesInTheirOrder)
{
    EXPECT_EQ(VoiceGraph(GetParam().Voice), GetParam().Graph);
}

// The graphs are run too: a typo in a filter's option shows up here, not at a user's.
TEST_P(VoiceGraphOf, RunsInTheTool)
{
    TTestFolder folder;
    const QString input = folder.FilePath(QStringLiteral("in.wav"));
    // The graph only has to run, so a short generated sine is enough as input.
    ASSERT_TRUE(WriteSineWav(input, 1));
    QStringList arguments = Platform::SplitCommandLine(
        BuildVoiceCommand(input, GetParam().Voice, folder.FilePath(QStringLiteral("out.wav"))));
    // The first split word is the program itself; arguments[1] is "-i" in the test below. Only the
    // options are passed to RunFfmpeg.
    arguments.removeFirst();
    // "-v error" keeps the output to errors, so the failure message shows only what went wrong.
    const TFfmpegRun run = RunFfmpeg(QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

// "Nothing" expects anull, a graph that passes sound through unchanged. OneSemitone expects
// 2^(1/12) written as 1.0594630943593. DownOctaveShifted maps -12 to ratio 0.5 and Shift to
// formant=shifted. EffectAlone shows that a formant choice without a pitch change adds no stage.
// GainDown writes the gain in dB, as given.
INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceGraphOf,
    ::testing::Values(
        TGraphCase{"Nothing", Stages(0, TFormant::Keep, TDenoise::Off, 0), QStringLiteral("anull")},
        TGraphCase{"UpOctave", Stages(12, TFormant::Keep, TDenoise::Off, 0), PitchUpOctave},
        TGraphCase{
            "DownOctaveShifted", Stages(-12, TFormant::Shift, TDenoise::Off, 0),
            QString(PitchUpOctave)
                .replace(QStringLiteral("pitch=2:formant=preserved"), QStringLiteral("pitch=0.5:formant=shifted"))},
        TGraphCase{
            "OneSemitone", Stages(1, TFormant::Keep, TDenoise::Off, 0),
            QString(PitchUpOctave).replace(QStringLiteral("pitch=2:"), QStringLiteral("pitch=1.0594630943593:"))},
        TGraphCase{"DenoiseLight", Stages(0, TFormant::Keep, TDenoise::Light, 0),
                   QStringLiteral("afftdn=nr=12:nf=-30")},
        TGraphCase{"DenoiseStrong", Stages(0, TFormant::Keep, TDenoise::Strong, 0),
                   QStringLiteral("afftdn=nr=24:nf=-20")},
        TGraphCase{"GainDown", Stages(0, TFormant::Keep, TDenoise::Off, -4.5), QStringLiteral("volume=-4.5dB")},
        TGraphCase{"EffectAlone", Stages(0, TFormant::Shift, TDenoise::Off, 0, "Phaser"),
                   QStringLiteral("aphaser=type=t:speed=2:decay=0.6")},
        TGraphCase{"EveryStageAroundCustom", Stages(12, TFormant::Keep, TDenoise::Strong, 3, "Custom", 15, 3),
                   QStringLiteral("afftdn=nr=24:nf=-20,") + PitchUpOctave
                       + QStringLiteral(",asetrate=44100*1.5,aresample=44100,atempo=1.5,volume=3dB")},
        TGraphCase{"GainAfterRobot", Stages(0, TFormant::Keep, TDenoise::Off, 6, "Robot"),
                   TEffectChoice(QStringLiteral("Robot")).Graph() + QStringLiteral(",volume=6dB")}),
    CaseName<TGraphCase>);

// SetUp saves AppDataFolder and sets a fixed path; TearDown restores the saved value. This way
// each test here sees the same folder, and later tests see whatever was set before.
class VoiceToolCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOldFolder = AppDataFolder;
        AppDataFolder = QStringLiteral("/home/u/.local/share/Quillaby/Tonara/");
    }
    void TearDown() override { AppDataFolder = FOldFolder; }
    QString FOldFolder;
};

TEST_F(VoiceToolCommand, WithoutStagesEachEffectsCommandIsAsBefore)
{
    // Each preset runs with default stages, rate 17 and tempo 5. The command and the filter
    // options must equal the effect's own, so stages left at their defaults add nothing.
    for (const TEffectPreset &preset : EffectPresets()) {
        const TVoice voice{{}, TEffectChoice(QString::fromUtf8(preset.Item), 17, 5)};
        EXPECT_EQ(BuildVoiceCommand(QStringLiteral("/a b.wav"), voice),
                  voice.Effect.Command(QStringLiteral("/a b.wav")))
            << preset.Item;
        EXPECT_EQ(VoiceFilterArguments(voice), voice.Effect.FilterArguments()) << preset.Item;
    }
}

TEST_F(VoiceToolCommand, StagesKeepTheEffectsOptionAndQuoteTheGraph)
{
    const TVoice child = Stages(-3, TFormant::Keep, TDenoise::Off, 0, "Child");
    // A path holding both quote kinds and a space has to come back whole from SplitCommandLine.
    // This shows the graph and path are quoted for the shell.
    const QStringList arguments =
        Platform::SplitCommandLine(BuildVoiceCommand(QStringLiteral("/it's \"a\".wav"), child));
    // Program, -i, path, -af, graph, work file: any extra or missing quoting would change the
    // count.
    ASSERT_EQ(arguments.size(), 6);
    EXPECT_EQ(arguments[1], QStringLiteral("-i"));
    EXPECT_EQ(arguments[2], QStringLiteral("/it's \"a\".wav"));
    EXPECT_EQ(arguments[3], QStringLiteral("-af"));
    EXPECT_EQ(arguments[4], VoiceGraph(child));
    EXPECT_EQ(arguments[5], WorkFile());
    const TVoice whisper = Stages(0, TFormant::Keep, TDenoise::Light, 0, "Whisper");
    // Whisper's own option, -filter_complex, stays once a denoise stage is added. A voice with
    // stages but no effect uses -af, as the next check shows.
    EXPECT_EQ(VoiceFilterArguments(whisper), (QStringList{QStringLiteral("-filter_complex"), VoiceGraph(whisper)}));
    const TVoice alone = Stages(0, TFormant::Keep, TDenoise::Light, 0);
    EXPECT_EQ(VoiceFilterArguments(alone).constFirst(), QStringLiteral("-af"));
}

// Live there is no end to pad and cut to: the shift alone, on short windows,
// resampled after the shift going up.
TEST(VoiceGraph, LiveThePitchShiftWorksOnShortWindowsUncut)
{
    const TVoice voice = Stages(12, TFormant::Keep, TDenoise::Light, 2, "Robot");
    // Live there is no split, pad or amix; rubberband uses window=short. pitchq=quality appears
    // only for the upward shift, as the second check shows. After the effect, aformat and a volume
    // of 15 dB follow, although the voice's own gain is 2.
    EXPECT_EQ(VoiceGraph(voice, TVoiceUse::Live),
              QStringLiteral("afftdn=nr=12:nf=-30,rubberband=pitch=2:window=short:pitchq=quality:formant=preserved,")
                  + TEffectChoice(QStringLiteral("Robot")).Graph() + QStringLiteral(",aformat=sample_fmts=s16,volume=15dB"));
    EXPECT_EQ(VoiceGraph(Stages(-12, TFormant::Shift, TDenoise::Off, 0), TVoiceUse::Live),
              QStringLiteral("rubberband=pitch=0.5:window=short:formant=shifted"));
    EXPECT_EQ(VoiceGraph(Stages(0, TFormant::Keep, TDenoise::Off, 0, "Robot")),
              TEffectChoice(QStringLiteral("Robot")).Graph())
        << "a file keeps the effect's own level";
}

// What is heard at once, the preview as live voice, is leveled; the file keeps
// the effect's own level and command line.
TEST(VoiceGraph, ThePreviewIsLeveledAsLiveVoiceIs)
{
    const TVoice robot = Stages(0, TFormant::Keep, TDenoise::Off, 0, "Robot");
    // The preview uses the live graph, not the file graph, while the file's options stay the
    // effect's own.
    EXPECT_EQ(VoiceGraph(robot, TVoiceUse::Preview), VoiceGraph(robot, TVoiceUse::Live));
    EXPECT_NE(VoiceGraph(robot, TVoiceUse::Preview), VoiceGraph(robot));
    EXPECT_EQ(VoiceFilterArguments(robot), robot.Effect.FilterArguments());
    EXPECT_EQ(VoiceFilterArguments(robot, TVoiceUse::Preview).constFirst(), QStringLiteral("-filter_complex"));
}

// Live, speech comes out of every effect about as loud as it went in (Robot
// alone took 14 dB away), heard on both channels as live voice plays it, from
// a microphone's one channel on both. "Channel Difference" is silence from
// such a microphone, and "Reverse" does not run live.
struct TLoudnessCase
{
    // Must match an effect name exactly, because it is passed to TEffectChoice unchanged.
    const char *Name; // the effect
};

void PrintTo(const TLoudnessCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class LiveLoudness : public ::testing::TestWithParam<TLoudnessCase>
{
protected:
    // Runs once for the whole suite, and the decoded speech is shared by every case through the
    // static Speech. An ASSERT in here only leaves this function, so each test checks that Speech
    // is not empty before using it.
    static void SetUpTestSuite()
    {
        const TTestFolder folder;
        const QString path = folder.FilePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(SoundAnalysis::MakeSpeech(path, QStringLiteral("the quick brown fox jumps over the lazy dog")));
        Speech = SoundAnalysis::DecodeMono(path);
    }
    static inline std::vector<int16_t> Speech;
};

TEST_P(LiveLoudness, MatchesTheInputWithin4Db)
{
    ASSERT_FALSE(Speech.empty());
    const TVoice voice{{}, TEffectChoice(QString::fromUtf8(GetParam().Name))};
    // pan copies the one mono channel onto both stereo channels ahead of the live graph.
    const QString graph = QStringLiteral("pan=stereo|c0=c0|c1=c0,") + VoiceGraph(voice, TVoiceUse::Live);
    const std::vector<int16_t> heard = SoundAnalysis::Filtered(Speech, {QStringLiteral("-filter_complex"), graph}, 2);
    ASSERT_FALSE(heard.empty());
    // Energy per channel, not per second: an echo's tail makes the sound longer, not quieter.
    const double energy = std::pow(SoundAnalysis::Rms(heard), 2) * double(heard.size()) / 2;
    // A heard energy twice the input's gives 10·log10(2) ≈ 3.0 dB, which passes; four times gives
    // ≈ 6.0 dB, which fails.
    const double changeDb = 10 * std::log10(energy / (std::pow(SoundAnalysis::Rms(Speech), 2) * double(Speech.size())));
    EXPECT_NEAR(changeDb, 0, 4);
}

INSTANTIATE_TEST_SUITE_P(Effects, LiveLoudness,
                         ::testing::Values(TLoudnessCase{"Channel Shift"}, TLoudnessCase{"Child"},
                                           TLoudnessCase{"Chorus"}, TLoudnessCase{"Crusher"}, TLoudnessCase{"Custom"},
                                           TLoudnessCase{"Echo (Indoor)"}, TLoudnessCase{"Echo (Mountains)"},
                                           TLoudnessCase{"Phaser"}, TLoudnessCase{"Robot"}, TLoudnessCase{"Scary"},
                                           TLoudnessCase{"Sinusoidal"}, TLoudnessCase{"Whisper"}),
                         CaseName<TLoudnessCase>);

TEST_F(VoiceToolCommand, OnlyTheEffectChangesTheLength)
{
    // Pitch, denoise and gain keep the length exactly, so exact equality is tested here.
    EXPECT_EQ(VoiceLengthFactor(Stages(12, TFormant::Keep, TDenoise::Strong, 5)), 1.0);
    // Custom with rate 20 and tempo 2 halves the length.
    EXPECT_DOUBLE_EQ(VoiceLengthFactor(Stages(-12, TFormant::Keep, TDenoise::Off, 0, "Custom", 20, 2)), 0.5);
}

} // namespace
