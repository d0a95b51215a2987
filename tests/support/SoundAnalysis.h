#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Looking at sound in tests: what a file holds, where sound starts, how two
// recordings line up, and what pitch a tone has. Samples are 16-bit mono.
namespace SoundAnalysis {

constexpr int Rate = 44100;

// The sound of any file ffmpeg reads, as mono samples at Rate; empty when it cannot.
std::vector<int16_t> DecodeMono(const QString &APath);

// ASamples through ffmpeg with AFilterArguments ("-af", a graph); empty when it
// failed. The result has AChannels channels, interleaved.
std::vector<int16_t> Filtered(const std::vector<int16_t> &ASamples, const QStringList &AFilterArguments,
                              int AChannels = 1);

// Writes spoken AText (espeak-ng) as a WAV file; false when espeak-ng failed.
bool MakeSpeech(const QString &APath, const QString &AText);

// The first sample whose magnitude reaches AThreshold.
std::optional<size_t> FirstLoudSample(const std::vector<int16_t> &ASamples, int AThreshold = 1000);

// The last sample whose magnitude reaches AThreshold; 0 when none does.
size_t LastLoudSample(const std::vector<int16_t> &ASamples, int AThreshold = 1000);
// Root mean square of [ABegin, AEnd) (clipped to the samples); 0 when empty.
double Rms(const std::vector<int16_t> &ASamples, size_t ABegin = 0, size_t AEnd = SIZE_MAX);

// The longest stretch, in samples, of 5 ms windows without sound (RMS below
// 300) within [ABegin, AEnd): a gap in what should sound throughout.
size_t LongestQuiet(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd);
// How many samples of [ABegin, AEnd) lie in 5 ms windows with sound: how long
// something was heard, pauses left out.
size_t SoundingSamples(const std::vector<int16_t> &ASamples, size_t ABegin = 0, size_t AEnd = SIZE_MAX);

// Where ASignal best matches AReference: ASignal[i + Lag] ~ AReference[i]. Found on
// the loudness envelope first, then refined sample by sample. Correlation is the
// Pearson correlation of the overlapping parts at that lag (1: identical shape).
struct TAlignment
{
    long Lag = 0;
    double Correlation = 0;
};
TAlignment Align(const std::vector<int16_t> &AReference, const std::vector<int16_t> &ASignal, long AMaxLag);

// The loudness in steps of exactly 1 ms (the highest magnitude in each): step k
// covers the samples from k ms on, so a step's index is its time even an hour in.
std::vector<int> PeakEnvelopeMs(const std::vector<int16_t> &ASamples);

// The delay common to sounds that should start at AExpectedMs, from the
// cross-correlation of those times with APeakEnvelopeMs over delays from AEarliestMs
// to ALatestMs. A sound that repeats (an echo) correlates at later delays too: the
// earliest delay whose rise above the background (the median correlation, a steady
// sound under the clicks) reaches half of the best one's is taken.
long CommonDelayMs(const std::vector<int> &APeakEnvelopeMs, const std::vector<long> &AExpectedMs, long AEarliestMs,
                   long ALatestMs);

// The strongest frequency between AMinHz and AMaxHz of [ABegin, AEnd), in 1 Hz steps.
double DominantFrequency(const std::vector<int16_t> &ASamples, size_t ABegin = 0, size_t AEnd = SIZE_MAX,
                         double AMinHz = 50, double AMaxHz = 4000);

// How strongly [ABegin, AEnd) buzzes at AHz: the power on its harmonics up to
// 4 kHz against the power halfway between them. About 1 to 3 for a voice.
double HarmonicRatio(const std::vector<int16_t> &ASamples, double AHz, size_t ABegin = 0, size_t AEnd = SIZE_MAX);

// The share of [ABegin, AEnd)'s power that lies at AHz: about 1 for a pure
// tone of that frequency, near 0 for sound without it.
double ToneShare(const std::vector<int16_t> &ASamples, double AHz, size_t ABegin = 0, size_t AEnd = SIZE_MAX);
// The amplitude of the sine at AHz within [ABegin, AEnd).
double AmplitudeAt(const std::vector<int16_t> &ASamples, double AHz, size_t ABegin = 0, size_t AEnd = SIZE_MAX);

// The strongest amplitude at AHz over the 100 ms windows of ASamples.
double LoudestAt(const std::vector<int16_t> &ASamples, double AHz);

// ASeconds of a sine of AHz and AAmplitude at Rate, the same on each of AChannels, interleaved.
std::vector<int16_t> Sine(double AHz, double ASeconds, int AAmplitude, int AChannels = 1);

} // namespace SoundAnalysis
