#pragma once

#include <QString>

#include <string>
#include <vector>

// Telling an echo from its result: the input is one click of a millisecond in
// silence, and an echo gives the click back later, quieter.
namespace EffectEcho {

// Writes two seconds of silence with the click at 0.2 s; false when ffmpeg failed.
bool MakeClick(const QString &APath);

// Where the click comes back in APath's sound: milliseconds from the click's
// start to the start of each repeat that reaches 5 % of the click's peak, in
// order. Repeats less than 5 ms apart are one. Empty when nothing comes back.
std::vector<double> RepeatDelaysMs(const QString &APath);

// How close a repeat must come to the echo's delay.
constexpr double ToleranceMs = 2;

// Empty when the repeats in APath's sound come after ADelaysMs, each within
// ToleranceMs; else what was heard, for the failure's message.
std::string Mismatch(const QString &APath, const std::vector<double> &ADelaysMs);

} // namespace EffectEcho
