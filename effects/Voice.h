#pragma once

#include "effects/EffectChoice.h"

#include <QString>
#include <stdexcept>

// Whether the voice's formants move with its pitch ("shift", as a sped-up tape
// sounds) or stay where they were ("keep", so a shifted voice still sounds
// like the same person).
enum class TFormant { Keep, Shift };

// Noise suppression on the input.
enum class TDenoise { Off, Light, Strong };

// What a voice does around its effect: noise suppression first, then the
// pitch shift (tempo kept), then the effect, then the output gain.
struct TVoiceStages
{
    int PitchSemitones = 0;
    TFormant Formant = TFormant::Keep;
    TDenoise Denoise = TDenoise::Off;
    double GainDb = 0;

    // True when no stage changes anything: the effect then runs exactly as on its own.
    bool IsEmpty() const;
    bool operator==(const TVoiceStages &) const = default;
};

// A whole voice: its stages and, optionally, one of the fourteen effects.
struct TVoice
{
    TVoiceStages Stages;
    TEffectChoice Effect;

    bool HasEffect() const { return Effect.IsSet(); }
    bool operator==(const TVoice &) const = default;
};

inline constexpr int PitchLimit = 12;     // semitones either way
inline constexpr double GainLimitDb = 30; // dB either way
inline constexpr int RateMaximum = 100;
inline constexpr int TempoMaximum = 200;

// A voice value that cannot be used; what() is the message for the user.
class EVoiceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The whole number AText from AMinimum to AMaximum; raises EVoiceError naming
// the value AName ("--rate", "pitch") otherwise.
int ParseWholeNumber(const QString &AName, const QString &AText, int AMinimum, int AMaximum);

// Sets the value AKey of AVoice from its text: "pitch", "formant", "denoise",
// "gain", "effect" (letter case forgiven; empty for none), "rate" or "tempo".
// Raises EVoiceError naming the value AName for a text out of range or an
// unknown key; AVoice is unchanged then.
void SetVoiceValue(TVoice &AVoice, const QString &AKey, const QString &AText, const QString &AName);

// The texts the voice file and the command line use for the choices.
QString FormantText(TFormant AValue);
QString DenoiseText(TDenoise AValue);
