/*
 * Checks a --preview command line: options about saving are refused, and so is more than one
 * input. The voice and the first input are returned.
 */
#include "cli/PreviewOptions.h"

TPreviewOptions TPreviewOptions::Parse(const TCommandLineArguments &AArguments, const TVoiceOptions &AVoice,
                                       const QStringList &AInputs)
{
    if (AArguments.IsAnySet({QStringLiteral("output"), QStringLiteral("format"), QStringLiteral("print-command")}))
        RefuseCommandLine(
            QStringLiteral("--preview saves nothing: it takes no --output, --format or --print-command."));
    if (AInputs.size() > 1)
        RefuseCommandLine(QStringLiteral("--preview plays one INPUT."));
    return {AVoice, AInputs.constFirst()};
}
