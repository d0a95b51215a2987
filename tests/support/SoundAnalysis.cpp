/*
 * Decodes and filters sound through ffmpeg as raw 16-bit mono samples and measures it: loudness,
 * quiet stretches, pitch from Goertzel power, harmonic content and the lag between two signals.
 * Align first finds a lag on loudness envelopes, one step per Rate / 1000 samples, and then
 * refines it on the samples themselves by Pearson correlation. DominantFrequency likewise scans in
 * 5 Hz steps before 1 Hz ones. CommonDelayMs finds the one delay that lines up expected event
 * times with a peak envelope.
 */
#include "support/SoundAnalysis.h"

#include "support/SoundInputs.h"

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace SoundAnalysis {

namespace {

// Samples per step of the loudness envelope: one millisecond.
constexpr long EnvelopeStep = Rate / 1000;
// How far around the envelope's best lag the samples are searched, in steps.
constexpr long FineSteps = 10;
// The longest stretch DominantFrequency looks at; a second is plenty for a tone.
constexpr size_t FrequencyWindow = Rate;
// Windows of 5 ms below this RMS count as quiet.
constexpr size_t QuietWindow = Rate / 200;
constexpr double QuietRms = 300;

// Correlates AReference[i] with ASignal[i + ALag] over the part where both exist; a lag of -3, for
// example, starts at i = 3. With fewer than two pairs, or a constant input (no spread), it returns
// 0.
template <typename T>
double Pearson(const std::vector<T> &AReference, const std::vector<T> &ASignal, long ALag)
{
    const long begin = std::max(0L, -ALag);
    const long end = std::min<long>(static_cast<long>(AReference.size()), static_cast<long>(ASignal.size()) - ALag);
    if (end - begin < 2)
        return 0;
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (long i = begin; i < end; ++i) {
        const double a = AReference[i];
        const double b = ASignal[i + ALag];
        sumA += a;
        sumB += b;
        sumAA += a * a;
        sumBB += b * b;
        sumAB += a * b;
    }
    const double n = static_cast<double>(end - begin);
    const double covariance = sumAB - sumA * sumB / n;
    const double spread = std::sqrt((sumAA - sumA * sumA / n) * (sumBB - sumB * sumB / n));
    return spread > 0 ? covariance / spread : 0;
}

std::vector<double> Envelope(const std::vector<int16_t> &ASamples)
{
    // Each block is the mean absolute sample of EnvelopeStep samples, and a trailing partial block
    // is dropped.
    std::vector<double> envelope(ASamples.size() / EnvelopeStep);
    for (size_t block = 0; block < envelope.size(); ++block) {
        double sum = 0;
        for (long i = 0; i < EnvelopeStep; ++i)
            sum += std::abs(static_cast<double>(ASamples[block * EnvelopeStep + i]));
        envelope[block] = sum / EnvelopeStep;
    }
    return envelope;
}

template <typename T>
std::pair<long, double> BestLag(const std::vector<T> &AReference, const std::vector<T> &ASignal, long AFrom, long ATo)
{
    // The start of -2 lies below any correlation, so the first lag always counts, and on ties the
    // earliest lag is kept.
    std::pair<long, double> best{AFrom, -2};
    for (long lag = AFrom; lag <= ATo; ++lag) {
        const double correlation = Pearson(AReference, ASignal, lag);
        if (correlation > best.second)
            best = {lag, correlation};
    }
    return best;
}

// Power of one frequency in [ABegin, AEnd) (Goertzel).
double Power(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd, double AHz)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * AHz / Rate);
    double previous = 0, beforePrevious = 0;
    for (size_t i = ABegin; i < AEnd; ++i) {
        const double current = ASamples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // This is the squared magnitude at AHz. For a steady tone it grows with the square of the
    // length.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

double StrongestIn(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd, double AFrom, double ATo,
                   double AStep)
{
    // On equal powers the lower frequency wins, and AFrom is returned when the range is empty.
    double bestHz = AFrom, bestPower = -1;
    for (double hz = AFrom; hz <= ATo; hz += AStep) {
        const double power = Power(ASamples, ABegin, AEnd, hz);
        if (power > bestPower) {
            bestPower = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

// The raw samples ffmpeg writes to its output, once it ended well; empty otherwise.
std::vector<int16_t> SamplesOf(QProcess &AFfmpeg)
{
    // The process gets up to 120 s to finish. A trailing odd byte of output is dropped.
    if (!AFfmpeg.waitForFinished(120000) || AFfmpeg.exitStatus() != QProcess::NormalExit || AFfmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = AFfmpeg.readAllStandardOutput();
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(int16_t));
    return samples;
}

} // namespace

std::vector<int16_t> DecodeMono(const QString &APath)
{
    QProcess ffmpeg;
    // ffmpeg reads the null device as its standard input, so it never takes input from the test
    // process.
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), APath,
                                            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                                            QStringLiteral("1"), QStringLiteral("-ar"), QString::number(Rate),
                                            QStringLiteral("-")});
    return SamplesOf(ffmpeg);
}

std::vector<int16_t> Filtered(const std::vector<int16_t> &ASamples, const QStringList &AFilterArguments,
                              int AChannels)
{
    const auto raw = [](int AChannelCount) {
        return QStringList{QStringLiteral("-f"),  QStringLiteral("s16le"),   QStringLiteral("-ac"),
                           QString::number(AChannelCount), QStringLiteral("-ar"), QString::number(Rate)};
    };
    QProcess ffmpeg;
    // Input and output are both raw s16le at Rate. The input is mono and the output has AChannels
    // interleaved channels.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + raw(1)
                                               + QStringList{QStringLiteral("-i"), QStringLiteral("-")} + AFilterArguments
                                               + raw(AChannels) + QStringList{QStringLiteral("-")});
    // QProcess feeds the input and drains the output together while it waits.
    ffmpeg.write(reinterpret_cast<const char *>(ASamples.data()), qint64(ASamples.size() * sizeof(int16_t)));
    ffmpeg.closeWriteChannel();
    return SamplesOf(ffmpeg);
}

bool MakeSpeech(const QString &APath, const QString &AText)
{
    return SoundInputs::Run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), APath, AText}) == 0;
}

std::optional<size_t> FirstLoudSample(const std::vector<int16_t> &ASamples, int AThreshold)
{
    const auto loud = std::find_if(ASamples.begin(), ASamples.end(),
                                   [AThreshold](int16_t ASample) { return std::abs(int(ASample)) >= AThreshold; });
    if (loud == ASamples.end())
        return std::nullopt;
    return static_cast<size_t>(loud - ASamples.begin());
}

// It returns 0 both when no sample is loud and when only the first one is.
size_t LastLoudSample(const std::vector<int16_t> &ASamples, int AThreshold)
{
    size_t last = 0;
    for (size_t i = 0; i < ASamples.size(); ++i)
        if (std::abs(int(ASamples[i])) >= AThreshold)
            last = i;
    return last;
}

double Rms(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd)
{
    // The end is clamped to the data, and an empty range gives 0.
    AEnd = std::min(AEnd, ASamples.size());
    if (ABegin >= AEnd)
        return 0;
    double sum = 0;
    for (size_t i = ABegin; i < AEnd; ++i)
        sum += double(ASamples[i]) * ASamples[i];
    return std::sqrt(sum / double(AEnd - ABegin));
}

size_t LongestQuiet(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd)
{
    size_t longest = 0, current = 0;
    // Windows are QuietWindow samples, 220 at 44100, stepping from ABegin. A trailing partial
    // window is not counted, and a loud window resets the run.
    for (size_t at = ABegin; at + QuietWindow <= AEnd; at += QuietWindow) {
        current = Rms(ASamples, at, at + QuietWindow) < QuietRms ? current + QuietWindow : 0;
        longest = std::max(longest, current);
    }
    return longest;
}

size_t SoundingSamples(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd)
{
    AEnd = std::min(AEnd, ASamples.size());
    size_t sounding = 0;
    // Counts whole windows at or above QuietRms, so the result is always a multiple of
    // QuietWindow.
    for (size_t at = ABegin; at + QuietWindow <= AEnd; at += QuietWindow)
        sounding += Rms(ASamples, at, at + QuietWindow) < QuietRms ? 0 : QuietWindow;
    return sounding;
}

std::vector<int> PeakEnvelopeMs(const std::vector<int16_t> &ASamples)
{
    // Rate is not a whole number of samples per ms: each step's bounds are rounded
    // down from its own time, so no error adds up along the recording.
    const auto sampleAt = [](size_t AMs) { return AMs * size_t(Rate) / 1000; };
    // One entry per whole millisecond; the leftover samples past the last whole millisecond are
    // dropped.
    std::vector<int> envelope(ASamples.size() * 1000 / size_t(Rate));
    for (size_t ms = 0; ms < envelope.size(); ++ms)
        for (size_t i = sampleAt(ms); i < std::min(sampleAt(ms + 1), ASamples.size()); ++i)
            envelope[ms] = std::max(envelope[ms], std::abs(int(ASamples[i])));
    return envelope;
}

long CommonDelayMs(const std::vector<int> &APeakEnvelopeMs, const std::vector<long> &AExpectedMs, long AEarliestMs,
                   long ALatestMs)
{
    // One score per candidate delay from AEarliestMs to ALatestMs. Each score adds up the peak
    // envelope at every expected time shifted by that delay, and points outside the envelope are
    // skipped.
    std::vector<double> correlation(size_t(std::max(1L, ALatestMs - AEarliestMs + 1)));
    const long size = long(APeakEnvelopeMs.size());
    for (size_t lag = 0; lag < correlation.size(); ++lag)
        for (const long at : AExpectedMs)
            if (const long ms = at + AEarliestMs + long(lag); ms >= 0 && ms < size)
                correlation[lag] += APeakEnvelopeMs[size_t(ms)];
    std::vector<double> sorted = correlation;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    // The median score stands for the background level when no event lines up.
    const double background = sorted[sorted.size() / 2];
    const double best = *std::max_element(correlation.begin(), correlation.end());
    // Picks the earliest delay that rises at least halfway from the background to the best score
    // and is no lower than the next delay. With expected times 0 and 500 and peaks at 120 and 620
    // ms, the result is 120.
    for (size_t lag = 0; lag < correlation.size(); ++lag)
        if (correlation[lag] - background >= (best - background) / 2
            && (lag + 1 == correlation.size() || correlation[lag] >= correlation[lag + 1]))
            return long(lag) + AEarliestMs;
    return 0;
}

TAlignment Align(const std::vector<int16_t> &AReference, const std::vector<int16_t> &ASignal, long AMaxLag)
{
    // The search range is in envelope steps: an AMaxLag of 4410 samples with steps of 44 gives
    // ±100 steps.
    const long coarseLimit = AMaxLag / EnvelopeStep;
    const auto coarse = BestLag(Envelope(AReference), Envelope(ASignal), -coarseLimit, coarseLimit);
    const long centre = coarse.first * EnvelopeStep;
    // Within a pitch period, millisecond blocks of loudness wobble with the
    // blocks' phase: a high voice's envelope has peaked 3.5 steps off the true lag.
    const auto fine = BestLag(AReference, ASignal, centre - FineSteps * EnvelopeStep, centre + FineSteps * EnvelopeStep);
    return {fine.first, fine.second};
}

double DominantFrequency(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd, double AMinHz,
                         double AMaxHz)
{
    // At most FrequencyWindow samples from ABegin are measured.
    AEnd = std::min({AEnd, ASamples.size(), ABegin + FrequencyWindow});
    if (ABegin >= AEnd)
        return 0;
    const double coarse = StrongestIn(ASamples, ABegin, AEnd, AMinHz, AMaxHz, 5);
    // The second pass looks within 5 Hz of the coarse peak, in 1 Hz steps, and stays inside the
    // caller's range.
    return StrongestIn(ASamples, ABegin, AEnd, std::max(AMinHz, coarse - 5), std::min(AMaxHz, coarse + 5), 1);
}

double HarmonicRatio(const std::vector<int16_t> &ASamples, double AHz, size_t ABegin, size_t AEnd)
{
    // Frames of a whole number of periods put every harmonic, and every point
    // halfway between two, on a frequency the frame holds whole.
    const auto frame = size_t(std::lround(16 * Rate / AHz));
    AEnd = std::min(AEnd, ASamples.size());
    double on = 0, between = 0;
    // Sums power at each harmonic below 4000 Hz and at the midpoints between harmonics. The result
    // is 0 when no whole frame fits or the midpoints hold no power.
    for (size_t at = ABegin; at + frame <= AEnd; at += frame)
        for (double hz = AHz; hz < 4000; hz += AHz) {
            on += Power(ASamples, at, at + frame, hz);
            between += Power(ASamples, at, at + frame, hz + AHz / 2);
        }
    return between > 0 ? on / between : 0;
}
double ToneShare(const std::vector<int16_t> &ASamples, double AHz, size_t ABegin, size_t AEnd)
{
    AEnd = std::min(AEnd, ASamples.size());
    if (ABegin >= AEnd)
        return 0;
    double energy = 0;
    for (size_t i = ABegin; i < AEnd; ++i)
        energy += double(ASamples[i]) * ASamples[i];
    // For a pure tone at AHz this is about 1: its power is about (N * A / 2)² and its energy about
    // N * A² / 2, so 2 * N² * A² / 4 / (N * N * A² / 2) = 1.
    return energy > 0 ? 2 * Power(ASamples, ABegin, AEnd, AHz) / (double(AEnd - ABegin) * energy) : 0;
}


double AmplitudeAt(const std::vector<int16_t> &ASamples, double AHz, size_t ABegin, size_t AEnd)
{
    // For a pure sine of peak A the share is 1 and the RMS is A / √2, which gives back A.
    return std::sqrt(2 * ToneShare(ASamples, AHz, ABegin, AEnd)) * Rms(ASamples, ABegin, AEnd);
}

double LoudestAt(const std::vector<int16_t> &ASamples, double AHz)
{
    // The windows last a tenth of a second, and a trailing partial window is left out.
    constexpr size_t Window = Rate / 10;
    double loudest = 0;
    for (size_t at = 0; at + Window <= ASamples.size(); at += Window)
        loudest = std::max(loudest, AmplitudeAt(ASamples, AHz, at, at + Window));
    return loudest;
}

std::vector<int16_t> Sine(double AHz, double ASeconds, int AAmplitude, int AChannels)
{
    std::vector<int16_t> samples(size_t(ASeconds * Rate) * size_t(AChannels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(AAmplitude * std::sin(2 * std::numbers::pi * AHz * double(i / AChannels) / Rate)));
    return samples;
}

} // namespace SoundAnalysis
