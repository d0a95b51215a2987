/*
 * Makes the click that echo tests feed in and reads back where it repeats in an effect's result.
 * RepeatDelaysMs decodes the result to mono samples, takes 5 % of the loudest sample as the loud
 * threshold and measures each later loud burst from the first loud sample. Mismatch compares those
 * delays with the expected ones and, when they differ, describes what was heard for the test's
 * failure message.
 */
#include "support/EffectEcho.h"

#include "support/AudioFiles.h"
#include "support/SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace EffectEcho {

bool MakeClick(const QString &APath)
{
    return RunFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("aevalsrc=if(between(t\\,0.2\\,0.201)\\,0.9\\,0):d=2:s=44100"), APath})
               .ExitCode
           == 0;
}

std::vector<double> RepeatDelaysMs(const QString &APath)
{
    const std::vector<int16_t> sound = SoundAnalysis::DecodeMono(APath);
    if (sound.empty())
        return {};
    const auto loudest =
        std::max_element(sound.begin(), sound.end(), [](int16_t A, int16_t B) { return std::abs(A) < std::abs(B); });
    // When the sound is all zeros the threshold is 0, and the check below then skips every sample,
    // so the result is empty.
    const int threshold = std::abs(*loudest) / 20;
    // Quiet gaps of up to this many samples still belong to one burst; at a rate of 44100 that is
    // 220 samples.
    const size_t gap = SoundAnalysis::Rate * 5 / 1000;
    std::vector<double> delays;
    std::optional<size_t> click;
    size_t lastLoud = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(sound[i]) < threshold || threshold == 0)
            continue;
        // The first loud sample marks the click. A loud sample more than gap after the previous
        // loud one starts a repeat, measured from the click: at 44100 per second, a click at
        // sample 8820 and a repeat at 13230 give 100 ms.
        if (!click)
            click = i;
        else if (i - lastLoud > gap)
            delays.push_back(double(i - *click) * 1000 / SoundAnalysis::Rate);
        lastLoud = i;
    }
    return delays;
}

std::string Mismatch(const QString &APath, const std::vector<double> &ADelaysMs)
{
    const std::vector<double> heard = RepeatDelaysMs(APath);
    // Delays are compared pairwise and in order, so an extra or a missing repeat is a mismatch
    // even when the rest agree.
    bool same = heard.size() == ADelaysMs.size();
    for (size_t i = 0; same && i < heard.size(); ++i)
        same = std::fabs(heard[i] - ADelaysMs[i]) <= ToleranceMs;
    if (same)
        return {};
    std::string text = "repeats heard after (ms):";
    for (const double delay : heard)
        text += ' ' + std::to_string(delay);
    return text;
}

} // namespace EffectEcho
