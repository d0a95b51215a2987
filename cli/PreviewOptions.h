#pragma once

#include "cli/VoiceOptions.h"

#include <QString>

// tonara --preview VOICE INPUT: one input played through the voice, nothing saved.
struct TPreviewOptions
{
    // AVoice and AInputs: the voice and the input files already taken from
    // AArguments. Raises ECommandLineError for options that cannot be carried out.
    static TPreviewOptions Parse(const TCommandLineArguments &AArguments, const TVoiceOptions &AVoice,
                                 const QStringList &AInputs);

    TVoiceOptions Voice;
    QString Input; // as given
};
