#pragma once

#include "cli/CommandLineArguments.h"
#include "effects/Voice.h"

#include <QString>

// The voice every action that applies one takes (a run, --print-command,
// --preview, --live): --voice, else --effect with --rate and --tempo for
// "Custom" and the stages --pitch, --formant, --denoise and --gain.
struct TVoiceOptions
{
    // Raises ECommandLineError for a voice that cannot be used.
    static TVoiceOptions Parse(const TCommandLineArguments &AArguments);

    // What the results are named after: the voice's name, else the effect's,
    // else "Voice".
    QString Label() const;

    TVoice Voice;
    QString VoiceName; // --voice: the saved voice's name or the file's base name

private:
    void ParseVoice(const QString &AText);
    void ParseEffectAndStages(const TCommandLineArguments &AArguments);
};
