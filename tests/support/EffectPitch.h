#pragma once

#include <QString>

#include <ostream>
#include <utility>
#include <vector>

// Telling which effect ran from the pitch of its result: the input is a tone
// of 440 Hz for a second, then 880 Hz for a second.
namespace EffectPitch {

// An effect and the pitches of the first and second half of its result.
struct TCase
{
    const char *Effect;
    double FirstHz;
    double SecondHz;
};

// Child raises both tones, Reverse swaps them.
std::vector<TCase> Cases();

// Writes the two tones as a sound file; false when ffmpeg failed.
bool MakeTwoTones(const QString &APath);

// The strongest pitch in the middle of each half of APath's sound, away from
// the step between the tones; both 0 when it holds less than a second.
std::pair<double, double> HalvesHz(const QString &APath);

// How close a half must come to the expected pitch.
constexpr double ToleranceHz = 15;

} // namespace EffectPitch

inline void PrintTo(const EffectPitch::TCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Effect;
}
