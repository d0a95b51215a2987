// Voices on the command line of the real tonara executable with the real
// ffmpeg: what comes out is listened to (pitch, length, noise floor).

#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "support/AudioFiles.h"
#include "support/CaseName.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"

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

struct TToolResult
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class VoiceCommand : public ::testing::Test
{
protected:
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

    static void TearDownTestSuite()
    {
        delete Inputs;
        Inputs = nullptr;
    }

    static QString Input(const QString &AName) { return Inputs->filePath(AName); }

    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), FHome.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.filePath(QStringLiteral("config")));
        FTonara.setProcessEnvironment(environment);
    }

    QString DataFolder() const { return FHome.filePath(QStringLiteral("data/Quillaby/Tonara/")); }
    QString Out(const QString &AName) const { return FHome.filePath(AName); }

    TToolResult Tonara(const QStringList &AArguments)
    {
        FTonara.start(QStringLiteral(TONARA_EXECUTABLE), AArguments);
        if (!FTonara.waitForFinished(180000)) {
            FTonara.kill();
            FTonara.waitForFinished();
            return {-1, QString(), QStringLiteral("timed out")};
        }
        return {FTonara.exitStatus() == QProcess::NormalExit ? FTonara.exitCode() : -1,
                QString::fromUtf8(FTonara.readAllStandardOutput()), QString::fromUtf8(FTonara.readAllStandardError())};
    }

    // Runs tonara with AArguments on AInput into a new WAV file and returns its samples.
    std::vector<int16_t> Processed(const QString &AInput, const QStringList &AArguments)
    {
        const QString output = Out(QStringLiteral("result.wav"));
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
    EXPECT_NEAR(double(samples.size()) / Rate, 2.0, 0.02);
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(samples, Rate / 4, Rate * 7 / 4), GetParam().Hz, 3);
}

INSTANTIATE_TEST_SUITE_P(Tones, VoicePitch,
                         ::testing::Values(TPitchCase{"OctaveUp", "12", "keep", 600},
                                           TPitchCase{"OctaveDown", "-12", "keep", 150},
                                           TPitchCase{"OctaveUpFormantShifted", "+12", "shift", 600},
                                           TPitchCase{"FifthDown", "-7", "keep", 300 * std::pow(2, -7 / 12.0)}),
                         CaseName<TPitchCase>);

TEST_F(VoiceCommand, PitchOnSpeechKeepsItsLength)
{
    const QString speech = Input(QStringLiteral("speech.wav"));
    ASSERT_TRUE(SoundAnalysis::MakeSpeech(speech, QStringLiteral("A higher voice at its own speed, one two three.")));
    const std::vector<int16_t> before = SoundAnalysis::DecodeMono(speech);
    const std::vector<int16_t> after = Processed(speech, {QStringLiteral("--pitch"), QStringLiteral("12")});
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
    ASSERT_EQ(after.size(), before.size());

    // 50 ms blocks: quiet ones (with quiet neighbours, away from the words'
    // edges) are between words; loud ones are speech.
    constexpr size_t Block = Rate / 20;
    const double speechRms = SoundAnalysis::Rms(clean);
    double gapBefore = 0, gapAfter = 0, wordsClean = 0, wordsAfter = 0;
    int gaps = 0, words = 0;
    for (size_t b = 1; (b + 2) * Block <= clean.size(); ++b) {
        const size_t begin = b * Block, end = begin + Block;
        const auto quiet = [&](size_t ABegin) {
            return SoundAnalysis::Rms(clean, ABegin, ABegin + Block) < speechRms / 100;
        };
        if (quiet(begin - Block) && quiet(begin) && quiet(end)) {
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
    const double noiseDrop = Db(std::sqrt(gapBefore / gapAfter));
    const double speechChange = Db(std::sqrt(wordsAfter / wordsClean));
    RecordProperty("noise_drop_db", std::to_string(noiseDrop));
    RecordProperty("speech_change_db", std::to_string(speechChange));
    EXPECT_GE(noiseDrop, 10);
    EXPECT_LT(std::fabs(speechChange), 3);
}

TEST_F(VoiceCommand, ASavedOrExportedVoiceGivesTheCommandOfItsValues)
{
    const TVoice voice{{-4, TFormant::Shift, TDenoise::Light, 2.5}, QStringLiteral("Custom"), 12, 3};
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
    EXPECT_TRUE(byValues.Out.contains(QStringLiteral("rubberband=pitch=0.7937"))) << byValues.Out.toStdString();
    for (const QString &which : {QStringLiteral("Deep/Low"), exported}) {
        const TToolResult byVoice =
            Tonara({QStringLiteral("--print-command"), QStringLiteral("--voice"), which, input});
        EXPECT_EQ(byVoice.ExitCode, 0) << byVoice.Err.toStdString();
        EXPECT_EQ(byVoice.Out, byValues.Out) << which.toStdString();
    }
    const TToolResult list = Tonara({QStringLiteral("--list-voices")});
    EXPECT_EQ(list.Out, QStringLiteral("Deep/Low\n"));
}

TEST_F(VoiceCommand, AFolderOfResultsIsNamedAfterTheVoice)
{
    TVoiceStore(DataFolder() + QStringLiteral("Voices")).Save(QStringLiteral("a/b"), TVoice{{3, {}, {}, 0}, {}, 10, 2});
    QDir(FHome.path()).mkdir(QStringLiteral("out"));
    const QString input = Input(QStringLiteral("tone300.wav"));
    const TToolResult result = Tonara({QStringLiteral("--voice"), QStringLiteral("a/b"), QStringLiteral("--output"),
                                       Out(QStringLiteral("out")), input});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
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
        ASSERT_EQ(samples.size(), size_t(2 * Rate)) << name.toStdString();
        EXPECT_NEAR(SoundAnalysis::DominantFrequency(samples, Rate / 4, Rate * 7 / 4), 600, 3);
    }
}

struct TBadVoiceCase
{
    const char *Name;
    QStringList Arguments; // "@bad" stands for a malformed voice file
    const char *Message;
};

void PrintTo(const TBadVoiceCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class BadVoice : public VoiceCommand, public ::testing::WithParamInterface<TBadVoiceCase>
{};

TEST_P(BadVoice, ExitsTwoSayingWhyAndRunsNothing)
{
    const QString bad = Out(QStringLiteral("bad.voice"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Tonara voice 1\npitch=20\n");
    file.close();
    QStringList arguments;
    for (const QString &argument : GetParam().Arguments)
        arguments << QString(argument).replace(QStringLiteral("@bad"), bad);
    const QString output = Out(QStringLiteral("never.wav"));
    const TToolResult result =
        Tonara(arguments + QStringList{Input(QStringLiteral("tone300.wav")), QStringLiteral("--output"), output});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, QString());
    EXPECT_TRUE(result.Err.contains(QString::fromUtf8(GetParam().Message))) << result.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_FALSE(QFileInfo::exists(DataFolder())) << "nothing runs";
}

const auto L = [](std::initializer_list<const char *> AItems) {
    QStringList list;
    for (const char *item : AItems)
        list << QString::fromUtf8(item);
    return list;
};

INSTANTIATE_TEST_SUITE_P(
    Errors, BadVoice,
    ::testing::Values(
        TBadVoiceCase{"PitchTooHigh", L({"--pitch", "13"}), "--pitch must be from -12 to 12, not 13"},
        TBadVoiceCase{"PitchTooLow", L({"--pitch=-13"}), "--pitch must be from -12 to 12, not -13"},
        TBadVoiceCase{"PitchFraction", L({"--pitch", "1.5"}), "--pitch wants a whole number from -12 to 12"},
        TBadVoiceCase{"FormantUnknown", L({"--pitch", "2", "--formant", "up"}), "--formant must be keep or shift"},
        TBadVoiceCase{"FormantWithoutPitch", L({"--formant", "shift", "--gain", "1"}), "--formant goes with --pitch"},
        TBadVoiceCase{"DenoiseUnknown", L({"--denoise", "max"}), "--denoise must be off, light or strong, not \"max\""},
        TBadVoiceCase{"GainTooLoud", L({"--gain", "40"}), "--gain must be from -30 to 30 dB, not 40"},
        TBadVoiceCase{"GainNotANumber", L({"--gain", "loud"}), "--gain wants a number of dB"},
        TBadVoiceCase{"GainNan", L({"--gain", "nan"}), "--gain wants a number of dB"},
        TBadVoiceCase{"NoSuchVoice", L({"--voice", "Nobody"}), "no saved voice \"Nobody\""},
        TBadVoiceCase{"MalformedVoiceFile", L({"--voice", "@bad"}), "line 2: pitch must be from -12 to 12"},
        TBadVoiceCase{"VoiceWithPitch", L({"--voice", "@bad", "--pitch", "2"}), "--pitch does not go with --voice"},
        TBadVoiceCase{"VoiceWithEffect", L({"--voice", "@bad", "--effect", "Robot"}),
                      "--effect does not go with --voice"},
        TBadVoiceCase{"LiveReverseWithPitch", L({"--live", "--pitch", "3", "--effect", "Reverse"}),
                      "--output does not go with --live"}),
    CaseName<TBadVoiceCase>);

} // namespace
