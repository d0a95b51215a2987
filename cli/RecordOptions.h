#pragma once

#include "cli/CommandLineArguments.h"

#include <QString>

// tonara --record SECONDS --output FILE.wav [--device NAME]: no voice, no input files.
struct TRecordOptions
{
    // Raises ECommandLineError for options that cannot be carried out.
    static TRecordOptions Parse(const TCommandLineArguments &AArguments);

    qint64 Ms = 0;      // how long
    QString DeviceName; // the input by name; empty for the default
    QString Output;     // absolute path of the WAV file
};
