#pragma once

#include "cli/VoiceOptions.h"

#include <QString>
#include <QStringList>

// tonara VOICE [--output PATH [--format FMT]] [--jobs N] INPUT...: the voice
// over every input, each result saved when --output is given. --print-command
// takes the same options and checks, and prints the runs instead.
struct TProcessOptions
{
    // AVoice, AJobs and AInputs: already taken from AArguments. Raises
    // ECommandLineError for options that cannot be carried out.
    static TProcessOptions Parse(const TCommandLineArguments &AArguments, const TVoiceOptions &AVoice, int AJobs,
                                 const QStringList &AInputs);
    // --jobs, 1 when not given.
    static int ParseJobs(const TCommandLineArguments &AArguments);

    TVoiceOptions Voice;
    int Jobs = 1;        // inputs run at once
    QStringList Inputs;  // as given
    QStringList Outputs; // absolute path per input, or empty when nothing is saved

private:
    void ResolveOutputs(const QString &AOutput, const QString &AFormat);
};

// Input AInput as the tool is given it: an absolute path, so that a name such
// as "pipe:x.wav" or "a:b.wav" is always read as the file of that name.
QString ToolInput(const QString &AInput);
