/*
 * Makes the two-tone input for pitch tests and reads back the strongest pitch in each half of an
 * effect's result, to compare with the pitches that Cases expects.
 */
#include "support/EffectPitch.h"

#include "support/AudioFiles.h"
#include "support/SoundAnalysis.h"

namespace EffectPitch {

std::vector<TCase> Cases()
{
    // Child multiplies both tones by 1.5, from 440 and 880 to 660 and 1320; Reverse plays 880
    // first.
    return {{"Child", 660, 1320}, {"Reverse", 880, 440}};
}

bool MakeTwoTones(const QString &APath)
{
    return RunFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-filter_complex"),
                      QStringLiteral("sine=f=440:d=1[a];sine=f=880:d=1[b];[a][b]concat=n=2:v=0:a=1"), APath})
               .ExitCode
           == 0;
}

std::pair<double, double> HalvesHz(const QString &APath)
{
    const std::vector<int16_t> sound = SoundAnalysis::DecodeMono(APath);
    const size_t n = sound.size();
    // Anything shorter than Rate samples, one second, gives the pair of zeros.
    if (n < size_t(SoundAnalysis::Rate))
        return {0, 0};
    // Measures from 10 % to 40 % and from 60 % to 90 % of the length, away from the ends and the
    // midpoint step. For two seconds at 44100 that is samples 8820 to 35280 and 52920 to 79380.
    return {SoundAnalysis::DominantFrequency(sound, n / 10, n * 4 / 10),
            SoundAnalysis::DominantFrequency(sound, n * 6 / 10, n * 9 / 10)};
}

} // namespace EffectPitch
