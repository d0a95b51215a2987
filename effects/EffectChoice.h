#pragma once

#include "effects/EffectPresets.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

// A name that is none of the list's effects; what() is the message for the user.
class EEffectChoiceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The effect chosen: one of the list's presets and the Rate and Tempo slider
// positions that "Custom" uses, or no effect at all. Made from a name once,
// where the window or the command line takes it; everything after asks it for
// the graph, the command line and the length.
class TEffectChoice
{
public:
    // No effect: a voice's stages alone.
    TEffectChoice() = default;
    // The preset AName (letter case forgiven). Raises EEffectChoiceError for a
    // name that is none of the list's.
    explicit TEffectChoice(const QString &AName, int ARatePosition = RatePositionAtStart,
                           int ATempoPosition = TempoPositionAtStart);

    bool IsSet() const { return FPreset != nullptr; }
    // The name as the list spells it; empty for no effect.
    QString Item() const;
    bool IsCustom() const;
    // Whether the effect gives nothing before it has the whole input ("Reverse"),
    // so that it cannot run live.
    bool NeedsWholeInput() const { return FPreset && FPreset->NeedsWholeInput; }
    // What live voice adds so that speech comes out about as loud as it went in.
    int LevelingDb() const { return FPreset ? FPreset->LevelingDb : 0; }
    int RatePosition() const { return FRatePosition; }
    int TempoPosition() const { return FTempoPosition; }
    // The same effect with other slider positions.
    TEffectChoice WithPositions(int ARatePosition, int ATempoPosition) const;

    // The filter graph as the tool is given it (without quotes); "anull" for no effect.
    QString Graph() const;
    // The option and the graph as two arguments (no quoting), for a tool
    // started with an argument list.
    QStringList FilterArguments() const;
    // The tool's command line applying the effect to AInputPath into
    // AOutputPath (WorkFile() when empty); the paths are quoted with
    // Platform::QuoteArgument, so any file name survives the split.
    QString Command(const QString &AInputPath, const QString &AOutputPath = QString()) const;
    // Seconds of result per second of input. Only "Custom" changes the length
    // (asetrate makes it rate times faster, atempo tempo times): 1 / (rate x tempo).
    // "Child" speeds up by 1.5 and slows down by 0.667, which leaves it as it is.
    double LengthFactor() const;

    bool operator==(const TEffectChoice &) const = default;

private:
    const TEffectPreset *FPreset = nullptr;
    int FRatePosition = RatePositionAtStart;
    int FTempoPosition = TempoPositionAtStart;
};
