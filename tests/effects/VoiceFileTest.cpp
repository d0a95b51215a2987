/*
 * Checks the text format of voice files and a folder store of named voices. A voice, made of its
 * pitch, formant, denoise and gain stages plus an effect choice, must survive Text then Parse
 * unchanged and must be written in one fixed layout. When read, comments, blank lines, spaces and
 * letter case are forgiven, while bad input is refused with a message naming the line or setting
 * at fault. The store must keep any name's file inside its folder, keep letter case, replace a
 * voice on a repeated save, and refuse names that cannot become a file.
 */
#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "support/CaseName.h"
#include "support/TestFolder.h"

#include <QDir>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

TEST(VoiceFile, EveryValueSurvivesTheRoundTrip)
{
    // The three voices are the default, the range limits (pitch -12, gain -30, Custom with rate 1
    // and tempo 200), and a fractional gain paired with a non-Custom effect.
    const TVoice voices[] = {
        {},
        {{-12, TFormant::Shift, TDenoise::Strong, -30}, TEffectChoice(QStringLiteral("Custom"), 1, 200)},
        {{7, TFormant::Keep, TDenoise::Light, 2.25}, TEffectChoice(QStringLiteral("Echo (Indoor)"))},
    };
    for (const TVoice &voice : voices)
        EXPECT_EQ(VoiceFile::Parse(VoiceFile::Text(voice)), voice) << VoiceFile::Text(voice).toStdString();
}

TEST(VoiceFile, TheTextIsTheDocumentedOne)
{
    const TVoice voice{{-4, TFormant::Keep, TDenoise::Light, 2.5}, TEffectChoice(QStringLiteral("Custom"), 12, 2)};
    // The fields follow the version header in a fixed order; Custom adds the rate and tempo lines.
    EXPECT_EQ(VoiceFile::Text(voice), QByteArray("Tonara voice 1\npitch=-4\nformant=keep\ndenoise=light\ngain=2.5\n"
                                                 "effect=Custom\nrate=12\ntempo=2\n"));
}

TEST(VoiceFile, CommentsBlanksAndLetterCaseAreForgiven)
{
    // The input mixes CR LF endings, a # comment, a blank line, spaces around the key and value,
    // and mixed-case keys and values. Keys left out take defaults: formant keep and gain 0.
    const TVoice voice = VoiceFile::Parse("Tonara voice 1\r\n# mine\n\n  Pitch = 3 \r\nEFFECT=robot\ndenoise=Strong\n");
    EXPECT_EQ(voice, (TVoice{{3, TFormant::Keep, TDenoise::Strong, 0}, TEffectChoice(QStringLiteral("Robot"))}));
}

struct TMalformedCase
{
    const char *Name;
    const char *Text;
    const char *Message;
};

// Failure output shows the case's Name instead of the raw bytes of the struct.
void PrintTo(const TMalformedCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class MalformedVoiceFile : public ::testing::TestWithParam<TMalformedCase>
{};

TEST_P(MalformedVoiceFile, IsRefusedSayingWhy)
{
    // The test passes only when EVoiceError is thrown with the expected part in its message; any
    // other exception type escapes and fails the test.
    try {
        VoiceFile::Parse(GetParam().Text);
        FAIL() << "accepted";
    } catch (const EVoiceError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(GetParam().Message))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, MalformedVoiceFile,
    ::testing::Values(
        TMalformedCase{"Empty", "", "not a voice file"}, TMalformedCase{"NoHeader", "pitch=3\n", "not a voice file"},
        TMalformedCase{"NewerVersion", "Tonara voice 2\npitch=3\n", "version 2"},
        TMalformedCase{"UnknownKey", "Tonara voice 1\necho=3\n", "line 2: Unknown setting \"echo\""},
        TMalformedCase{"NotKeyValue", "Tonara voice 1\npitch 3\n", "line 2: \"pitch 3\" is not key=value"},
        TMalformedCase{"Twice", "Tonara voice 1\npitch=3\npitch=4\n", "line 3: \"pitch\" is given twice"},
        TMalformedCase{"PitchTooHigh", "Tonara voice 1\npitch=13\n", "pitch must be from -12 to 12"},
        TMalformedCase{"PitchFraction", "Tonara voice 1\npitch=1.5\n", "pitch wants a whole number"},
        TMalformedCase{"FormantUnknown", "Tonara voice 1\nformant=up\n", "formant must be keep or shift, not \"up\""},
        TMalformedCase{"DenoiseUnknown", "Tonara voice 1\ndenoise=max\n", "denoise must be off, light or strong"},
        TMalformedCase{"GainTooLoud", "Tonara voice 1\ngain=31\n", "gain must be from -30 to 30 dB"},
        TMalformedCase{"GainNotANumber", "Tonara voice 1\ngain=inf\n", "gain wants a number of dB"},
        TMalformedCase{"GainWithComma", "Tonara voice 1\ngain=1,5\n", "gain wants a number of dB"},
        TMalformedCase{"UnknownEffect", "Tonara voice 1\neffect=Robotic\n", "Unknown effect \"Robotic\""},
        TMalformedCase{"RateWithoutCustom", "Tonara voice 1\neffect=Robot\nrate=20\n", "rate and tempo apply only"},
        TMalformedCase{"TempoTooHigh", "Tonara voice 1\neffect=Custom\ntempo=201\n", "tempo must be from 1 to 200"}),
    CaseName<TMalformedCase>);

TEST(VoiceFile, AFileThatCannotBeReadIsNamed)
{
    TTestFolder folder;
    try {
        // Reading a file that does not exist throws, and the file's name appears in the message.
        VoiceFile::Read(folder.FilePath(QStringLiteral("none.voice")));
        FAIL() << "read";
    } catch (const EVoiceError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("none.voice"))) << error.what();
    }
}

TEST(VoiceStore, NamesOfAnyCharactersStayInsideTheFolder)
{
    TTestFolder folder;
    const QString voices = folder.FilePath(QStringLiteral("Voices"));
    const TVoiceStore store(voices);
    const QStringList names{QStringLiteral(".."),      QStringLiteral("../escape"), QStringLiteral("a/b"),
                            QStringLiteral("~"),       QStringLiteral("100%"),      QStringLiteral("Müller ✓ \"deep\""),
                            QStringLiteral(".hidden"), QStringLiteral("deep")};
    // Each name is saved with a pitch equal to its index, so loading shows that every name reaches
    // its own file.
    for (qsizetype i = 0; i < names.size(); ++i)
        store.Save(names.at(i), TVoice{{int(i), TFormant::Keep, TDenoise::Off, 0}, {}});
    // Names such as "..", "../escape", "a/b" and "~" must create nothing outside the Voices
    // folder.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Voices"});
    // There must be one entry per name, hidden ones included: no two names share a file, and
    // ".hidden" counts.
    EXPECT_EQ(QDir(voices).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), names.size());
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    // Names() returns the original names, sorted without regard to letter case.
    EXPECT_EQ(store.Names(), sorted);
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(store.Load(names.at(i)).Stages.PitchSemitones, i) << names.at(i).toStdString();
}

TEST(VoiceStore, SavingReplacesAndRemovingForgets)
{
    TTestFolder folder;
    const TVoiceStore store(folder.Path());
    store.Save(QStringLiteral("Deep"), TVoice{{-5, TFormant::Keep, TDenoise::Off, 0}, {}});
    // The second save under the same name replaces the first.
    store.Save(QStringLiteral("Deep"), TVoice{{-7, TFormant::Keep, TDenoise::Off, 0}, {}});
    EXPECT_EQ(store.Names(), QStringList{QStringLiteral("Deep")});
    EXPECT_EQ(store.Load(QStringLiteral("Deep")).Stages.PitchSemitones, -7);
    EXPECT_FALSE(store.Contains(QStringLiteral("deep"))) << "names keep their letter case";
    EXPECT_TRUE(store.Remove(QStringLiteral("Deep")));
    // A second Remove finds nothing and returns false.
    EXPECT_FALSE(store.Remove(QStringLiteral("Deep")));
    EXPECT_THROW(store.Load(QStringLiteral("Deep")), EVoiceError);
}

TEST(VoiceStore, RefusesNamesNoFileCanCarry)
{
    TTestFolder folder;
    const TVoiceStore store(folder.Path());
    // The refused names are an empty string, a blank one and two hundred slashes.
    for (const QString &name : {QString(), QStringLiteral("  "), QString(200, QLatin1Char('/'))})
        EXPECT_THROW(store.Save(name, TVoice{}), EVoiceError) << name.size();
    // None of the refused saves left a voice behind.
    EXPECT_TRUE(store.Names().isEmpty());
}

} // namespace
