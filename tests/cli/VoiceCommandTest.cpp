// Voices on the command line of the real tonara executable with the real
// ffmpeg: what comes out is listened to (pitch, length, noise floor).

#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "support/AudioFiles.h"
#include "support/CaseName.h"
#include "support/EffectEcho.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "support/QtPrinters.h"

namespace {

using SoundAnalysis::Rate;

double Db(double ARatio)
{
    return 20 * std::log10(ARatio);
}

// Fixture that runs the real tonara with a fresh temporary home for each test. Inputs shared by
// the whole suite live in one static temporary folder.
class VoiceCommand : public ::testing::Test
{
protected:
    // Makes the suite's shared inputs once with ffmpeg's lavfi sine source. The single loop value
    // yields tone300.wav: 2 s, stereo, 44100 Hz.
    static void SetUpTestSuite()
    {
        Inputs = new QTemporaryDir;
        ASSERT_TRUE(Inputs->isValid());
        for (const int hz : {300})
            ASSERT_EQ(
                RunFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("sine=frequency=%1:duration=2").arg(hz),
                           QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"),
                           Input(QStringLiteral("tone%1.wav").arg(hz))})
                    .ExitCode,
                0);
    }

    // Deleting the QTemporaryDir also removes the shared inputs on disk.
    static void TearDownTestSuite()
    {
        delete Inputs;
        Inputs = nullptr;
    }

    static QString Input(const QString &AName) { return Inputs->filePath(AName); }

    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        // Each test's tonara runs in an environment built from its own FHome, so voices one test
        // saves do not reach another.
        FTonara.setProcessEnvironment(EnvironmentWithHome(FHome));
    }

    // The folder where tonara keeps its data under that home; saved voices go in its Voices
    // subfolder.
    QString DataFolder() const { return FHome.filePath(QStringLiteral("data/Quillaby/Tonara/")); }
    QString Out(const QString &AName) const { return FHome.filePath(AName); }

    TToolResult Tonara(const QStringList &AArguments)
    {
        // Each run gets up to 180 s.
        return RunProgram(FTonara, QStringLiteral(TONARA_EXECUTABLE), AArguments, 180000);
    }

    // Runs tonara with AArguments on AInput into a new WAV file and returns its samples.
    std::vector<int16_t> Processed(const QString &AInput, const QStringList &AArguments)
    {
        const QString output = Out(QStringLiteral("result.wav"));
        // Removing the old result first means a run that writes nothing cannot pass on a stale
        // file.
        QFile::remove(output);
        const TToolResult result = Tonara(AArguments + QStringList{AInput, QStringLiteral("--output"), output});
        EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        return SoundAnalysis::DecodeMono(output);
    }

    static QTemporaryDir *Inputs;
    QTemporaryDir FHome;
    QProcess FTonara;
};

QTemporaryDir *VoiceCommand::Inputs = nullptr;

// Semitones and Formant are passed as text, so "+12" also checks that a leading plus sign is
// accepted. Hz is the expected dominant frequency.
struct TPitchCase
{
    const char *Name;
    const char *Semitones;
    const char *Formant;
    double Hz;
};

void PrintTo(const TPitchCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class VoicePitch : public VoiceCommand, public ::testing::WithParamInterface<TPitchCase>
{};

TEST_P(VoicePitch, MovesTheToneAndKeepsTheLength)
{
    const std::vector<int16_t> samples = Processed(
        Input(QStringLiteral("tone300.wav")), {QStringLiteral("--pitch"), QString::fromUtf8(GetParam().Semitones),
                                               QStringLiteral("--formant"), QString::fromUtf8(GetParam().Formant)});
    ASSERT_FALSE(samples.empty());
    // The length must stay within 0.02 s of the 2 s input: the pitch changes but the tempo does
    // not.
    EXPECT_NEAR(double(samples.size()) / Rate, 2.0, 0.02);
    // Frequency is measured from 0.25 s to 1.75 s, away from both edges.
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(samples, Rate / 4, Rate * 7 / 4), GetParam().Hz, 3);
}

// From 300 Hz, +12 semitones doubles to 600 Hz, -12 halves to 150 Hz, and -7 gives 300 *
// 2^(-7/12), about 200.2 Hz.
INSTANTIATE_TEST_SUITE_P(Tones, VoicePitch,
                         ::testing::Values(TPitchCase{"OctaveUp", "12", "keep", 600},
                                           TPitchCase{"OctaveDown", "-12", "keep", 150},
                                           TPitchCase{"OctaveUpFormantShifted", "+12", "shift", 600},
                                           TPitchCase{"FifthDown", "-7", "keep", 300 * std::pow(2, -7 / 12.0)}),
                         CaseName<TPitchCase>);

// DelaysMs lists the delays at which the click must come back; an empty list means no echo is
// expected.
struct TEchoCase
{
    const char *Name;
    QStringList Arguments;
    std::vector<double> DelaysMs;
};

void PrintTo(const TEchoCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class VoiceEcho : public VoiceCommand, public ::testing::WithParamInterface<TEchoCase>
{};

// The click comes back after each of the echo's delays, stages around it or not.
TEST_P(VoiceEcho, RepeatsAClickAfterItsDelays)
{
    const QString click = Out(QStringLiteral("click.wav"));
    ASSERT_TRUE(EffectEcho::MakeClick(click));
    const QString output = Out(QStringLiteral("echo.wav"));
    const TToolResult result = Tonara(GetParam().Arguments + QStringList{click, QStringLiteral("--output"), output});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    // Mismatch returns an empty string on a match. Otherwise its text is printed with the failure.
    EXPECT_EQ(EffectEcho::Mismatch(output, GetParam().DelaysMs), "");
}

// Per the rows: effect names match regardless of case, a gain stage leaves the echo's delays
// alone, and gain on its own adds no echo.
INSTANTIATE_TEST_SUITE_P(
    Echoes, VoiceEcho,
    ::testing::Values(TEchoCase{"Indoor", {QStringLiteral("--effect"), QStringLiteral("Echo (Indoor)")}, {40, 50, 70}},
                      TEchoCase{
                          "Mountains", {QStringLiteral("--effect"), QStringLiteral("echo (mountains)")}, {500, 1000}},
                      TEchoCase{"MountainsWithGain",
                                {QStringLiteral("--effect"), QStringLiteral("Echo (Mountains)"),
                                 QStringLiteral("--gain"), QStringLiteral("-6")},
                                {500, 1000}},
                      TEchoCase{"NoEchoWithoutOne", {QStringLiteral("--gain"), QStringLiteral("-6")}, {}}),
    CaseName<TEchoCase>);

TEST_F(VoiceCommand, PitchOnSpeechKeepsItsLength)
{
    const QString speech = Input(QStringLiteral("speech.wav"));
    ASSERT_TRUE(SoundAnalysis::MakeSpeech(speech, QStringLiteral("A higher voice at its own speed, one two three.")));
    const std::vector<int16_t> before = SoundAnalysis::DecodeMono(speech);
    const std::vector<int16_t> after = Processed(speech, {QStringLiteral("--pitch"), QStringLiteral("12")});
    // Equal sample counts show that raising speech by an octave does not shorten it.
    EXPECT_EQ(after.size(), before.size());
}

// Speech with white noise 10 dB below it: between the words the noise goes
// down by 10 dB or more, while the words keep their level within 3 dB.
TEST_F(VoiceCommand, StrongDenoiseLowersTheNoiseBetweenWordsNotTheWords)
{
    const QString speech = Input(QStringLiteral("words.wav"));
    ASSERT_TRUE(SoundAnalysis::MakeSpeech(
        speech,
        QStringLiteral("The quick brown fox jumps over the lazy dog. Then it rests for a while, and runs again.")));
    const std::vector<int16_t> clean = SoundAnalysis::DecodeMono(speech);
    ASSERT_FALSE(clean.empty());
    // Uniform white noise of amplitude a has an RMS of a / sqrt(3).
    const double noiseRms = SoundAnalysis::Rms(clean) / std::sqrt(10.0);
    const QString noisy = Input(QStringLiteral("noisy.wav"));
    // ffmpeg's amplitude a is a fraction of full scale, so a = RMS * sqrt(3) / 32768, and the
    // noise lasts as long as the speech. amix with normalize=0 adds the noise at full level, and
    // duration=first ends the mix with the speech.
    ASSERT_EQ(RunFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                         speech, QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("anoisesrc=color=white:seed=7:r=44100:a=%1:d=%2")
                             .arg(noiseRms * std::sqrt(3.0) / 32768)
                             .arg(double(clean.size()) / Rate),
                         QStringLiteral("-filter_complex"),
                         QStringLiteral("[0]aresample=44100[s];[s][1]amix=inputs=2:normalize=0:duration=first"),
                         QStringLiteral("-ac"), QStringLiteral("1"), noisy})
                  .ExitCode,
              0);
    const std::vector<int16_t> before = SoundAnalysis::DecodeMono(noisy);
    const std::vector<int16_t> after = Processed(noisy, {QStringLiteral("--denoise"), QStringLiteral("strong")});
    // Denoising must keep the length, so that blocks line up sample for sample across clean,
    // before and after.
    ASSERT_EQ(after.size(), before.size());

    // 50 ms blocks: quiet ones (with quiet neighbours, away from the words'
    // edges) are between words; loud ones are speech.
    constexpr size_t Block = Rate / 20;
    const double speechRms = SoundAnalysis::Rms(clean);
    double gapBefore = 0, gapAfter = 0, wordsClean = 0, wordsAfter = 0;
    int gaps = 0, words = 0;
    // Blocks of Rate/20 samples are 50 ms. The loop starts at block 1 and leaves out the last one,
    // so each tested block has a neighbour on both sides.
    for (size_t b = 1; (b + 2) * Block <= clean.size(); ++b) {
        const size_t begin = b * Block, end = begin + Block;
        const auto quiet = [&](size_t ABegin) {
            // A block is quiet when its clean RMS is more than 40 dB, a factor of 100, below the
            // overall speech RMS.
            return SoundAnalysis::Rms(clean, ABegin, ABegin + Block) < speechRms / 100;
        };
        // A gap needs the block and both of its neighbours quiet. A word block must be louder than
        // the overall speech RMS. Blocks in between count as neither.
        if (quiet(begin - Block) && quiet(begin) && quiet(end)) {
            // Squared RMS values are summed as energy, so the ratios below compare power over all
            // the chosen blocks.
            gapBefore += std::pow(SoundAnalysis::Rms(before, begin, end), 2);
            gapAfter += std::pow(SoundAnalysis::Rms(after, begin, end), 2);
            ++gaps;
        } else if (SoundAnalysis::Rms(clean, begin, end) > speechRms) {
            wordsClean += std::pow(SoundAnalysis::Rms(clean, begin, end), 2);
            wordsAfter += std::pow(SoundAnalysis::Rms(after, begin, end), 2);
            ++words;
        }
    }
    ASSERT_GE(gaps, 4);
    ASSERT_GE(words, 10);
    // The square root turns the energy ratio back into an amplitude ratio for Db: gap energy
    // falling to a tenth gives sqrt(10), or 10 dB.
    const double noiseDrop = Db(std::sqrt(gapBefore / gapAfter));
    const double speechChange = Db(std::sqrt(wordsAfter / wordsClean));
    // Both figures go into the test report as properties, whether or not the checks pass.
    RecordProperty("noise_drop_db", std::to_string(noiseDrop));
    RecordProperty("speech_change_db", std::to_string(speechChange));
    EXPECT_GE(noiseDrop, 10);
    EXPECT_LT(std::fabs(speechChange), 3);
}

TEST_F(VoiceCommand, ASavedOrExportedVoiceGivesTheCommandOfItsValues)
{
    const TVoice voice{{-4, TFormant::Shift, TDenoise::Light, 2.5}, TEffectChoice(QStringLiteral("Custom"), 12, 3)};
    TVoiceStore(DataFolder() + QStringLiteral("Voices")).Save(QStringLiteral("Deep/Low"), voice);
    const QString exported = Out(QStringLiteral("mine.voice"));
    VoiceFile::Write(exported, voice);
    const QString input = Input(QStringLiteral("tone300.wav"));
    const TToolResult byValues = Tonara(
        {QStringLiteral("--print-command"), QStringLiteral("--pitch"), QStringLiteral("-4"),
         QStringLiteral("--formant"), QStringLiteral("shift"), QStringLiteral("--denoise"), QStringLiteral("light"),
         QStringLiteral("--gain"), QStringLiteral("2.5"), QStringLiteral("--effect"), QStringLiteral("custom"),
         QStringLiteral("--rate"), QStringLiteral("12"), QStringLiteral("--tempo"), QStringLiteral("3"), input});
    ASSERT_EQ(byValues.ExitCode, 0) << byValues.Err.toStdString();
    // -4 semitones is 2^(-4/12), about 0.7937, which is the pitch factor expected in the printed
    // command.
    EXPECT_TRUE(byValues.Out.contains(QStringLiteral("rubberband=pitch=0.7937"))) << byValues.Out.toStdString();
    // The saved name and the exported file must each print exactly the command the explicit values
    // give.
    for (const QString &which : {QStringLiteral("Deep/Low"), exported}) {
        const TToolResult byVoice =
            Tonara({QStringLiteral("--print-command"), QStringLiteral("--voice"), which, input});
        EXPECT_EQ(byVoice.ExitCode, 0) << byVoice.Err.toStdString();
        EXPECT_EQ(byVoice.Out, byValues.Out) << which.toStdString();
    }
    const TToolResult list = Tonara({QStringLiteral("--list-voices")});
    // Only the stored voice is listed; the exported file lies outside the store.
    EXPECT_EQ(list.Out, QStringLiteral("Deep/Low\n"));
}

TEST_F(VoiceCommand, AFolderOfResultsIsNamedAfterTheVoice)
{
    TVoiceStore(DataFolder() + QStringLiteral("Voices")).Save(QStringLiteral("a/b"), TVoice{{3, {}, {}, 0}, {}});
    QDir(FHome.path()).mkdir(QStringLiteral("out"));
    const QString input = Input(QStringLiteral("tone300.wav"));
    const TToolResult result = Tonara({QStringLiteral("--voice"), QStringLiteral("a/b"), QStringLiteral("--output"),
                                       Out(QStringLiteral("out")), input});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    // When the output is a folder, the result is named after the input's base name, " - ", and the
    // voice name, with its slash turned into a dash.
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("out/tone300 - a-b.wav"))));
}

TEST_F(VoiceCommand, JobsRunTheStagesOnEveryInput)
{
    const QString first = Input(QStringLiteral("tone300.wav"));
    const QString second = Out(QStringLiteral("copy.wav"));
    ASSERT_TRUE(QFile::copy(first, second));
    QDir(FHome.path()).mkdir(QStringLiteral("out"));
    const TToolResult result =
        Tonara({QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--pitch"), QStringLiteral("12"),
                QStringLiteral("--output"), Out(QStringLiteral("out")), first, second});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    for (const QString &name : {QStringLiteral("tone300 - Voice.wav"), QStringLiteral("copy - Voice.wav")}) {
        const std::vector<int16_t> samples = SoundAnalysis::DecodeMono(Out(QStringLiteral("out/") + name));
        // Each output keeps the input's 2 s and is an octave up at 600 Hz. With no voice named,
        // the file suffix is "Voice".
        ASSERT_EQ(samples.size(), size_t(2 * Rate)) << name.toStdString();
        EXPECT_NEAR(SoundAnalysis::DominantFrequency(samples, Rate / 4, Rate * 7 / 4), 600, 3);
    }
}

} // namespace
