#pragma once

#include "effects/Voice.h"

#include <QString>
#include <QStringList>

// Where a graph runs: on a whole file as Play writes it; on a file played to
// the user at once (the preview), as loud as the input where the effect
// changes that; or live, where every millisecond the pitch shift holds back is
// heard as delay, leveled as the preview is.
enum class TVoiceUse { File, Preview, Live };

// The tool's filter graph of AVoice: noise suppression, pitch shift, the
// effect's own graph, gain, in that order. A voice without stages gives the
// effect's graph exactly; one without stages or effect passes the sound on.
// Live, the pitch shift works on short windows: about 60 ms less delay, for
// a pitch up to 2 % off on low, pure tones (speech does not show it); and its
// output is not cut to the input's length, which has no end there. Live and
// in the preview the effect's leveling is added to the gain.
QString VoiceGraph(const TVoice &AVoice, TVoiceUse AUse = TVoiceUse::File);

// The option and graph of AVoice as two arguments (no quoting), for a tool
// started with an argument list. The effect's own option when it has one.
QStringList VoiceFilterArguments(const TVoice &AVoice, TVoiceUse AUse = TVoiceUse::File);

// The tool's command line applying AVoice to AInputPath into AOutputPath
// (WorkFile() when empty). Without stages it is the effect's command line,
// character for character.
QString BuildVoiceCommand(const QString &AInputPath, const TVoice &AVoice, const QString &AOutputPath = QString());

// Seconds of result per second of input: the effect's; the stages keep the length.
double VoiceLengthFactor(const TVoice &AVoice);
