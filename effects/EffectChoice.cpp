/*
 * Turns an effect name into one preset of the list, then derives from that preset and the two
 * slider positions the filter graph, the tool's arguments and command line, and the length factor.
 * A choice without a preset falls back to the graph "anull" and the option "-af"; a preset whose
 * graph is empty gets one built from the Rate and Tempo positions.
 */
#include "effects/EffectChoice.h"

#include "platform/CommandLine.h"

namespace {

const TEffectPreset &PresetNamed(const QString &AName)
{
    // The list's spelling is what the window shows; letter case is forgiven here.
    for (const TEffectPreset &preset : EffectPresets())
        if (AName.compare(QLatin1String(preset.Item), Qt::CaseInsensitive) == 0)
            return preset;
    throw EEffectChoiceError(QStringLiteral("Unknown effect \"%1\" (see --list-effects).").arg(AName).toStdString());
}

// Example: positions 10 and 2 give factors 1 and 1, so the graph reads
// "asetrate=44100*1,aresample=44100,atempo=1".
QString CustomGraph(int ARatePosition, int ATempoPosition)
{
    return QStringLiteral("asetrate=44100*") + FormatEffectNumber(RateFactorAt(ARatePosition))
           + QStringLiteral(",aresample=44100,atempo=") + FormatEffectNumber(TempoFactorAt(ATempoPosition));
}

} // namespace

TEffectChoice::TEffectChoice(const QString &AName, int ARatePosition, int ATempoPosition)
    : FPreset(&PresetNamed(AName))
    , FRatePosition(ARatePosition)
    , FTempoPosition(ATempoPosition)
{}

QString TEffectChoice::Item() const
{
    return FPreset ? QLatin1String(FPreset->Item) : QString();
}

bool TEffectChoice::IsCustom() const
{
    // Custom is recognised by its empty graph, whose first character is already the terminator.
    return FPreset && !FPreset->Graph[0];
}

TEffectChoice TEffectChoice::WithPositions(int ARatePosition, int ATempoPosition) const
{
    TEffectChoice choice = *this;
    choice.FRatePosition = ARatePosition;
    choice.FTempoPosition = ATempoPosition;
    return choice;
}

QString TEffectChoice::Graph() const
{
    if (!FPreset)
        return QStringLiteral("anull");
    return IsCustom() ? CustomGraph(FRatePosition, FTempoPosition) : QString::fromUtf8(FPreset->Graph);
}

QStringList TEffectChoice::FilterArguments() const
{
    return {FPreset ? QLatin1String(FPreset->Option) : QStringLiteral("-af"), Graph()};
}

QString TEffectChoice::Command(const QString &AInputPath, const QString &AOutputPath) const
{
    const QString graph = Graph();
    // Only a preset marked Quoted has its graph passed through QuoteArgument.
    const bool quoted = FPreset && FPreset->Quoted;
    return FilterCommand(AInputPath, FilterArguments().constFirst(), quoted ? Platform::QuoteArgument(graph) : graph,
                         AOutputPath);
}

double TEffectChoice::LengthFactor() const
{
    if (!IsCustom())
        return 1;
    // Example: positions 20 and 4 give rate 2 and tempo 2, so the result lasts 1 / (2 x 2) = 0.25
    // of the input.
    return 1 / (RateFactorAt(FRatePosition) * TempoFactorAt(FTempoPosition));
}
