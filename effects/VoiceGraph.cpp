#include "effects/VoiceGraph.h"

#include "effects/EffectPresets.h"
#include "platform/CommandLine.h"

#include <cmath>

namespace {

QString DenoiseGraph(TDenoise ADenoise)
{
    // afftdn's fixed noise floor: its own noise tracking hardly reduces steady
    // noise, while a floor at or above the noise takes it down by nr dB. The
    // strong setting lowers white noise at 10 dB below speech by about 24 dB
    // and speech by under 1 dB.
    switch (ADenoise) {
    case TDenoise::Off:
        break;
    case TDenoise::Light:
        return QStringLiteral("afftdn=nr=12:nf=-30");
    case TDenoise::Strong:
        return QStringLiteral("afftdn=nr=24:nf=-20");
    }
    return QString();
}

// Live, the shift works on short windows. Going up, rubberband's "quality"
// resamples after the shift instead of before it, and holds back 12 ms less
// at 5 semitones (34 ms at 12); going down the default already does, and
// "quality" would resample first, which puts a low tone an octave down 8 %
// off.
QString LiveWindow(int ASemitones)
{
    return ASemitones > 0 ? QStringLiteral(":window=short:pitchq=quality") : QStringLiteral(":window=short");
}

QString PitchGraph(int ASemitones, TFormant AFormant, TVoiceUse AUse)
{
    const QString shift = QStringLiteral("rubberband=pitch=") + FormatEffectNumber(std::pow(2.0, ASemitones / 12.0))
                          + (AUse == TVoiceUse::Live ? LiveWindow(ASemitones) : QString()) + QStringLiteral(":formant=")
                          + (AFormant == TFormant::Keep ? QStringLiteral("preserved") : QStringLiteral("shifted"));
    // Live, the input has no end to keep, and the cut below holds the sound
    // back by about 14 ms more.
    if (AUse == TVoiceUse::Live)
        return shift;
    // rubberband drops the samples still inside it at the end (up to 70 ms
    // going up an octave). The input is padded with silence and the result cut
    // to the input's length by mixing it with a muted copy of the input, which
    // ends when the input does.
    return QStringLiteral("asplit[voice_in][voice_len];[voice_in]apad=pad_dur=0.5,") + shift
           + QStringLiteral("[voice_pitched];[voice_len]volume=0[voice_mute];"
                            "[voice_pitched][voice_mute]amix=inputs=2:duration=shortest:normalize=0");
}

} // namespace

QString VoiceGraph(const TVoice &AVoice, TVoiceUse AUse)
{
    const TVoiceStages &stages = AVoice.Stages;
    const int levelingDb = AUse == TVoiceUse::File ? 0 : AVoice.Effect.LevelingDb();
    const double gainDb = stages.GainDb + levelingDb;
    if (stages.IsEmpty() && AVoice.HasEffect() && gainDb == 0)
        return AVoice.Effect.Graph();
    QStringList chain;
    if (stages.Denoise != TDenoise::Off)
        chain << DenoiseGraph(stages.Denoise);
    if (stages.PitchSemitones != 0)
        chain << PitchGraph(stages.PitchSemitones, stages.Formant, AUse);
    if (AVoice.HasEffect())
        chain << AVoice.Effect.Graph();
    // An effect may leave its samples far beyond full scale (Crusher): its
    // level is evened out after the clipping a file gets, so live voice sounds
    // like the file, only as loud as the speech that went in.
    if (levelingDb != 0)
        chain << QStringLiteral("aformat=sample_fmts=s16");
    if (gainDb != 0)
        chain << QStringLiteral("volume=") + FormatEffectNumber(gainDb) + QStringLiteral("dB");
    return chain.isEmpty() ? QStringLiteral("anull") : chain.join(QLatin1Char(','));
}

QStringList VoiceFilterArguments(const TVoice &AVoice, TVoiceUse AUse)
{
    // The effect's own option ("-af" without one); the graph is the effect's
    // own when nothing is added to it.
    return {AVoice.Effect.FilterArguments().constFirst(), VoiceGraph(AVoice, AUse)};
}

QString BuildVoiceCommand(const QString &AInputPath, const TVoice &AVoice, const QString &AOutputPath)
{
    if (AVoice.Stages.IsEmpty() && AVoice.HasEffect())
        return AVoice.Effect.Command(AInputPath, AOutputPath);
    // The graph always goes in double quotes: the stages' labels and the
    // effects' own quotes and blanks survive the split.
    const QStringList filter = VoiceFilterArguments(AVoice);
    return FilterCommand(AInputPath, filter.at(0), Platform::QuoteArgument(filter.at(1)), AOutputPath);
}

double VoiceLengthFactor(const TVoice &AVoice)
{
    return AVoice.Effect.LengthFactor();
}
