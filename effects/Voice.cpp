#include "effects/Voice.h"

#include "effects/EffectPresets.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// It always throws, so ParseChoice can end on it without a return of its own.
[[noreturn]] void Refuse(const QString &AMessage)
{
    throw EVoiceError(AMessage.toStdString());
}

// A choice among AChoices by its text, letter case forgiven.
template <typename T, size_t N>
T ParseChoice(const QString &AName, const QString &AText, const std::pair<const char *, T> (&AChoices)[N])
{
    QStringList names;
    // The names are gathered only for the message; a match returns at once.
    for (const auto &[text, value] : AChoices) {
        if (AText.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
        names << QLatin1String(text);
    }
    // The list reads "off, light or strong" for Denoises and "keep or shift" for Formants: all
    // names but the last joined by commas, then "or" and the last.
    Refuse(QStringLiteral("%1 must be %2 or %3, not \"%4\".")
               .arg(AName, names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.constLast(), AText));
}

// FormantText and DenoiseText index these tables by the enum's value, so their order must follow
// TFormant and TDenoise.
constexpr std::pair<const char *, TFormant> Formants[] = {{"keep", TFormant::Keep}, {"shift", TFormant::Shift}};
constexpr std::pair<const char *, TDenoise> Denoises[] = {
    {"off", TDenoise::Off}, {"light", TDenoise::Light}, {"strong", TDenoise::Strong}};

double ParseGain(const QString &AName, const QString &AText)
{
    // Plain decimals only: no exponent, no "inf", no locale's comma.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!decimal.match(AText).hasMatch())
        Refuse(QStringLiteral("%1 wants a number of dB from -%2 to %2, not \"%3\".")
                   .arg(AName, FormatEffectNumber(GainLimitDb), AText));
    const double value = AText.toDouble();
    // The limit counts as inside: 30 and -30 pass, 30.1 is refused.
    if (std::fabs(value) > GainLimitDb)
        Refuse(
            QStringLiteral("%1 must be from -%2 to %2 dB, not %3.").arg(AName, FormatEffectNumber(GainLimitDb), AText));
    return value;
}

TEffectChoice ParseEffect(const QString &AText, const TEffectChoice &AChoice)
{
    // An empty text clears the effect.
    if (AText.isEmpty())
        return TEffectChoice();
    try {
        // The current rate and tempo positions are handed on to the new choice.
        return TEffectChoice(AText, AChoice.RatePosition(), AChoice.TempoPosition());
    } catch (const EEffectChoiceError &error) {
        // Rethrown with the same message, so callers catch one error type.
        throw EVoiceError(error.what());
    }
}

} // namespace

bool TVoiceStages::IsEmpty() const
{
    // The formant choice only matters with a pitch shift.
    return PitchSemitones == 0 && Denoise == TDenoise::Off && GainDb == 0;
}

int ParseWholeNumber(const QString &AName, const QString &AText, int AMinimum, int AMaximum)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(AText).hasMatch())
        Refuse(QStringLiteral("%1 wants a whole number from %2 to %3, not \"%4\".")
                   .arg(AName)
                   .arg(AMinimum)
                   .arg(AMaximum)
                   .arg(AText));
    // toLongLong sets ok to false for digits too long for 64 bits, and the range test runs on 64
    // bits, so "99999999999" is refused instead of wrapping in an int.
    bool ok = false;
    const qlonglong value = AText.toLongLong(&ok);
    if (!ok || value < AMinimum || value > AMaximum)
        Refuse(QStringLiteral("%1 must be from %2 to %3, not %4.").arg(AName).arg(AMinimum).arg(AMaximum).arg(AText));
    return int(value);
}

void SetVoiceValue(TVoice &AVoice, const QString &AKey, const QString &AText, const QString &AName)
{
    // Keys match case-sensitively; VoiceFile::Parse lower-cases its keys before calling.
    if (AKey == QLatin1String("pitch"))
        AVoice.Stages.PitchSemitones = ParseWholeNumber(AName, AText, -PitchLimit, PitchLimit);
    else if (AKey == QLatin1String("formant"))
        AVoice.Stages.Formant = ParseChoice(AName, AText, Formants);
    else if (AKey == QLatin1String("denoise"))
        AVoice.Stages.Denoise = ParseChoice(AName, AText, Denoises);
    else if (AKey == QLatin1String("gain"))
        AVoice.Stages.GainDb = ParseGain(AName, AText);
    else if (AKey == QLatin1String("effect"))
        AVoice.Effect = ParseEffect(AText, AVoice.Effect);
    else if (AKey == QLatin1String("rate"))
        AVoice.Effect =
            AVoice.Effect.WithPositions(ParseWholeNumber(AName, AText, 1, RateMaximum), AVoice.Effect.TempoPosition());
    else if (AKey == QLatin1String("tempo"))
        AVoice.Effect =
            AVoice.Effect.WithPositions(AVoice.Effect.RatePosition(), ParseWholeNumber(AName, AText, 1, TempoMaximum));
    else
        Refuse(QStringLiteral("Unknown setting \"%1\".").arg(AKey));
}

QString FormantText(TFormant AValue)
{
    // The enum's value is the table index: TFormant::Shift gives "shift".
    return QLatin1String(Formants[int(AValue)].first);
}

QString DenoiseText(TDenoise AValue)
{
    return QLatin1String(Denoises[int(AValue)].first);
}
