#pragma once

#include <QString>
#include <QStringList>
#include <span>

// One voice effect: the list item, the tool option that introduces its filter
// graph, the graph, whether the graph stands in double quotes, whether it
// gives nothing before it has the whole input (so that it cannot run live),
// and the gain that brings speech through it back to about the loudness it
// went in with (live voice adds it; the files keep the graph's own level).
struct TEffectPreset
{
    const char *Item;
    const char *Option;
    const char *Graph; // empty for "Custom": built from the sliders
    bool Quoted;
    bool NeedsWholeInput = false;
    int LevelingDb = 0;
};

// The fourteen effects in list order.
std::span<const TEffectPreset> EffectPresets();

// Index of "Robot", the effect selected when the window opens.
inline constexpr int DefaultEffectIndex = 10;

// The "Custom" row's text.
inline constexpr char CustomEffectItem[] = "Custom";

// The "Custom" sliders' positions when the effect is chosen: both factors 1.
inline constexpr int RatePositionAtStart = 10;
inline constexpr int TempoPositionAtStart = 2;

// The factor a Rate slider position stands for (asetrate: 0.1 a step) and a
// Tempo one (atempo: 0.5 a step).
double RateFactorAt(int ARatePosition);
double TempoFactorAt(int ATempoPosition);

// A slider value as the shortest decimal text with at most 15 significant
// digits: no exponent, no grouping, always '.', whatever the locale.
QString FormatEffectNumber(double AValue);

// The tool's command line "ffmpeg -i INPUT OPTION GRAPH OUTPUT", AGraphArgument
// as it goes on the line (quoted or not), the paths quoted; AOutputPath empty: WorkFile().
QString FilterCommand(const QString &AInputPath, const QString &AOption, const QString &AGraphArgument,
                      const QString &AOutputPath);
