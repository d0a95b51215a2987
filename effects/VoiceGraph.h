#pragma once

#include "effects/Voice.h"

#include <QString>
#include <QStringList>

// The tool's filter graph of AVoice: noise suppression, pitch shift, the
// effect's own graph, gain, in that order. A voice without stages gives the
// effect's graph exactly; one without stages or effect passes the sound on.
QString VoiceGraph(const TVoice &AVoice);

// The option and graph of AVoice as two arguments (no quoting), for a tool
// started with an argument list. The effect's own option when it has one.
QStringList VoiceFilterArguments(const TVoice &AVoice);

// The tool's command line applying AVoice to AInputPath into AOutputPath
// (WorkFile() when empty). Without stages it is the effect's command line,
// character for character.
QString BuildVoiceCommand(const QString &AInputPath, const TVoice &AVoice, const QString &AOutputPath = QString());

// Seconds of result per second of input: the effect's; the stages keep the length.
double VoiceLengthFactor(const TVoice &AVoice);
