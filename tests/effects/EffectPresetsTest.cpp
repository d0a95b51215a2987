/*
 * Checks the ffmpeg command text that effect choices build, character for character, for every
 * preset and over the whole Custom slider range, along with the number formatting that writes
 * those values. The fixture points AppDataFolder at a fixed folder, so the work file path at the
 * end of each command is known in advance. It also switches both the C locale and Qt's default
 * locale to German, so a formatter that followed the locale would write a comma and fail. Further
 * tests cover name lookup, refusal of unknown names, which presets need the whole input or change
 * the length, and quoted paths surviving the command-line split.
 */
#include "effects/EffectChoice.h"

#include "identity/AppIdentity.h"
#include "platform/CommandLine.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// Runs each test with AppDataFolder set and, for the number rule, a locale
// whose decimal separator is a comma.
class EffectCommand : public ::testing::Test
{
protected:
    // The earlier folder and C locale are saved first so that TearDown can put them back;
    // otherwise later tests in the same process would run under the German locale.
    void SetUp() override
    {
        FOldFolder = AppDataFolder;
        AppDataFolder = QStringLiteral("/home/u/.local/share/Quillaby/Tonara/");
        // Passing null only queries the locale; the answer is copied into a std::string because
        // the buffer setlocale returns may be overwritten by the next call.
        FOldLocale = std::setlocale(LC_ALL, nullptr);
        // The test stops if the locale is not installed, rather than passing silently with a dot
        // as the separator.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "locale de_DE.UTF-8 missing: scripts/setup.sh generates it";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Qt's default locale is reset to C, not to whatever it was before SetUp.
    void TearDown() override
    {
        std::setlocale(LC_ALL, FOldLocale.c_str());
        QLocale::setDefault(QLocale::c());
        AppDataFolder = FOldFolder;
    }

    QString FOldFolder;
    std::string FOldLocale;
};

// The decimal text of ANumerator / ADenominator (ADenominator 10 or 2), worked
// out on integers.
QString ExactDecimal(int ANumerator, int ADenominator)
{
    const int whole = ANumerator / ADenominator;
    const int rest = ANumerator % ADenominator;
    if (rest == 0)
        return QString::number(whole);
    // Only one fractional digit is needed, because with a denominator of 10 or 2 the remainder
    // times 10 divides exactly: ExactDecimal(15, 10) gives whole 1, rest 5, 5*10/10 = 5, so "1.5".
    // ExactDecimal(3, 2) gives whole 1, rest 1, 10/2 = 5, so "1.5". No floating point is involved,
    // so the expected text cannot pick up rounding.
    return QString::number(whole) + QLatin1Char('.') + QString::number(rest * 10 / ADenominator);
}

TEST_F(EffectCommand, EveryEffectCharacterForCharacter)
{
    // The path holds spaces, so the command must quote it to keep it as one argument.
    const QString input = QStringLiteral("/home/u/My Sounds/a b.mp3");
    const QString in = QStringLiteral("ffmpeg -i \"/home/u/My Sounds/a b.mp3\" ");
    const QString out = QStringLiteral(" \"/home/u/.local/share/Quillaby/Tonara/output.wav\"");
    // The rows are listed in the order EffectPresets() returns, because the loop compares them
    // index by index.
    const struct
    {
        const char *Item;
        const char *Arguments;
    } rows[] = {
        {"Channel Difference", R"(-af "pan=mono|c0<c0-c1")"},
        {"Channel Shift", R"(-filter_complex "apulsator=mode=sine:hz=0.5")"},
        {"Child", R"(-af asetrate=44100*1.5,aresample=44100,atempo=0.667)"},
        {"Chorus", R"(-filter_complex "chorus=0.5:0.9:50|60|70:0.3|0.22|0.3:0.25|0.4|0.3:2|2.3|1.3")"},
        {"Crusher", R"(-filter_complex "acrusher=level_in=8:level_out=18:bits=8:mode=log:aa=1")"},
        {"Custom", R"(-af asetrate=44100*1,aresample=44100,atempo=1)"},
        {"Echo (Indoor)", R"(-filter_complex "aecho=0.8:0.9:40|50|70:0.4|0.3|0.2")"},
        {"Echo (Mountains)", R"(-filter_complex "aecho=0.8:0.9:500|1000:0.2|0.1")"},
        {"Phaser", R"(-filter_complex "aphaser=type=t:speed=2:decay=0.6")"},
        {"Reverse", R"(-filter_complex "areverse")"},
        {"Robot",
         R"(-filter_complex "afftfilt=real='hypot(re,im)*sin(0)':imag='hypot(re,im)*cos(0)':win_size=512:overlap=0.75")"},
        {"Scary", R"(-filter_complex "vibrato=f=4")"},
        {"Sinusoidal", R"(-filter_complex "tremolo=f=1:d=0.8")"},
        {"Whisper",
         R"(-filter_complex "afftfilt=real='hypot(re,im)*cos((random(0)*2-1)*2*3.14)':imag='hypot(re,im)*sin((random(1)*2-1)*2*3.14)':win_size=128:overlap=0.8")"},
    };
    const auto presets = EffectPresets();
    ASSERT_EQ(presets.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].Item);
        EXPECT_STREQ(presets[i].Item, rows[i].Item); // list order
        // Slider values 10 and 2 are the neutral Custom values, rate 1 and tempo 1, which is why
        // the Custom row reads "asetrate=44100*1" and "atempo=1".
        EXPECT_EQ(TEffectChoice(QString::fromUtf8(rows[i].Item), 10, 2).Command(input),
                  in + QString::fromUtf8(rows[i].Arguments) + out);
    }
    // DefaultEffectIndex must point at the Robot preset.
    EXPECT_STREQ(presets[DefaultEffectIndex].Item, "Robot");
}

// A name is taken in any letter case; one that names no effect is refused,
// never run as another effect.
TEST_F(EffectCommand, NamesAreCheckedWhenTheChoiceIsMade)
{
    // A lowercase name yields a choice equal to the proper one, and Item() returns the preset's
    // own spelling.
    EXPECT_EQ(TEffectChoice(QStringLiteral("robot")), TEffectChoice(QStringLiteral("Robot")));
    EXPECT_EQ(TEffectChoice(QStringLiteral("ECHO (indoor)")).Item(), QStringLiteral("Echo (Indoor)"));
    // The cases are empty text, a trailing space, "Echo", which is only the start of two preset
    // names, and an unknown word. Only a whole name may match, and each refusal quotes the text
    // back.
    for (const char *text : {"", "Robot ", "Echo", "Unknown"}) {
        SCOPED_TRACE(text);
        try {
            (void)TEffectChoice(QString::fromUtf8(text), 15, 3);
            ADD_FAILURE() << "accepted";
        } catch (const EEffectChoiceError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("Unknown effect \"%1\" (see --list-effects).").arg(QString::fromUtf8(text)));
        }
    }
    // Other effects ignore the sliders.
    EXPECT_EQ(TEffectChoice(QStringLiteral("Reverse"), 1, 200).Command(QStringLiteral("a.wav")),
              TEffectChoice(QStringLiteral("Reverse"), 100, 1).Command(QStringLiteral("a.wav")));
}

// Live voice offers every effect but those; the preset says so, not its graph's text.
TEST_F(EffectCommand, OnlyReverseNeedsTheWholeInput)
{
    for (const TEffectPreset &preset : EffectPresets())
        EXPECT_EQ(TEffectChoice(QLatin1String(preset.Item)).NeedsWholeInput(),
                  QLatin1String(preset.Item) == QLatin1String("Reverse"))
            << preset.Item;
    // A default-constructed choice does not need the whole input.
    EXPECT_FALSE(TEffectChoice().NeedsWholeInput());
}

TEST_F(EffectCommand, CustomGraphOverTheWholeSliderRanges)
{
    const QString prefix = QStringLiteral("ffmpeg -i \"in.mp3\" -af asetrate=44100*");
    const QString suffix = QStringLiteral(" \"/home/u/.local/share/Quillaby/Tonara/output.wav\"");
    // All 100 × 200 = 20,000 slider pairs are checked; rate slider r means r/10 and tempo slider t
    // means t/2. For example, rate 12 and tempo 3 should give
    // "asetrate=44100*1.2,aresample=44100,atempo=1.5".
    for (int rate = 1; rate <= 100; ++rate) {
        for (int tempo = 1; tempo <= 200; ++tempo) {
            const QString expected = prefix + ExactDecimal(rate, 10) + QStringLiteral(",aresample=44100,atempo=")
                                     + ExactDecimal(tempo, 2) + suffix;
            const QString actual =
                TEffectChoice(QStringLiteral("Custom"), rate, tempo).Command(QStringLiteral("in.mp3"));
            // The loop stops at the first mismatch, so a systematic error produces one failure
            // line instead of 20,000.
            if (actual != expected) {
                ADD_FAILURE() << "rate " << rate << ", tempo " << tempo << ": " << actual.toStdString();
                return;
            }
        }
    }
}

// Each number is written with a dot even under the comma locale, without an exponent or trailing
// zeros, and with at most 15 significant digits. So 3*0.1, which is not exactly 0.3 as a double,
// prints "0.3"; 1/3 prints fifteen 3s; 123456789.123456789 rounds to "123456789.123457"; and 1e20
// is written out in full.
TEST_F(EffectCommand, NumberRule)
{
    const struct
    {
        double Value;
        const char *Text;
    } cases[] = {
        {0.1, "0.1"},
        {3 * 0.1, "0.3"},
        {1.0, "1"},
        {1.5, "1.5"},
        {10.0, "10"},
        {100.0, "100"},
        {0.667, "0.667"},
        {1e-5, "0.00001"},
        {1e20, "100000000000000000000"},
        {123456789.123456789, "123456789.123457"},
        {1.0 / 3, "0.333333333333333"},
        {0.0, "0"},
        {-2.5, "-2.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatEffectNumber(c.Value), QString::fromLatin1(c.Text));
    }
}

TEST_F(EffectCommand, WithoutDataFolderTheWorkFileIsRelative)
{
    // With an empty AppDataFolder the work file is the bare relative name "output.wav"; a path
    // with a drive letter passes through unchanged.
    AppDataFolder.clear();
    EXPECT_EQ(TEffectChoice(QStringLiteral("Reverse"), 10, 2).Command(QStringLiteral("C:/Sounds/a b.mp3")),
              QStringLiteral("ffmpeg -i \"C:/Sounds/a b.mp3\" -filter_complex \"areverse\" \"output.wav\""));
}

// Quotes in a name are escaped, so the split gives every path back as it was.
TEST_F(EffectCommand, AnyFileNameSurvivesTheSplit)
{
    // One path combines double quotes, a single quote, a dollar sign, non-ASCII letters and a
    // trailing backslash.
    const QString input = QStringLiteral("/m/say \"hi\" it's $HOME Ærø\\");
    const QStringList arguments =
        Platform::SplitCommandLine(TEffectChoice(QStringLiteral("Robot"), 10, 2).Command(input));
    // For Robot the six arguments are ffmpeg, -i, the input, -filter_complex, the graph and the
    // work file, which puts the input at index 2 and the work file at index 5.
    ASSERT_EQ(arguments.size(), 6);
    EXPECT_EQ(arguments[2], input);
    EXPECT_EQ(arguments[5], WorkFile());
}

TEST_F(EffectCommand, OnlyCustomChangesTheLength)
{
    for (const TEffectPreset &preset : EffectPresets()) {
        if (QLatin1String(preset.Item) != QLatin1String(CustomEffectItem)) {
            // Even with the sliders at their maximum, every preset except Custom keeps a length
            // factor of exactly 1.
            EXPECT_EQ(TEffectChoice(QLatin1String(preset.Item), 100, 200).LengthFactor(), 1.0) << preset.Item;
        }
    }
    EXPECT_DOUBLE_EQ(TEffectChoice(QStringLiteral("Custom"), 10, 2).LengthFactor(), 1.0); // rate 1, tempo 1
    EXPECT_DOUBLE_EQ(TEffectChoice(QStringLiteral("Custom"), 20, 2).LengthFactor(), 0.5); // twice as fast
    EXPECT_DOUBLE_EQ(TEffectChoice(QStringLiteral("Custom"), 10, 1).LengthFactor(), 2.0); // tempo 0.5
    // The factor works out as 1 / (rate × tempo): rate 0.1 and tempo 0.5 give 1 / 0.05 = 20, and
    // rate 2 with tempo 1 gives 0.5.
    EXPECT_DOUBLE_EQ(TEffectChoice(QStringLiteral("Custom"), 1, 1).LengthFactor(), 20.0);
    EXPECT_EQ(TEffectChoice().LengthFactor(), 1.0);
}

} // namespace
