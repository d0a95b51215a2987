/*
 * Checks a --record command line. Every voice and effect option is refused, and so are input
 * files. Then the length in seconds and the WAV output are checked, before the options are filled.
 */
#include "cli/RecordOptions.h"

#include <QDir>
#include <QFileInfo>

TRecordOptions TRecordOptions::Parse(const TCommandLineArguments &AArguments)
{
    AArguments.RefuseWith(QStringLiteral("record"),
                          {QStringLiteral("effect"), QStringLiteral("rate"), QStringLiteral("tempo"),
                           QStringLiteral("format"), QStringLiteral("print-command"), QStringLiteral("pitch"),
                           QStringLiteral("formant"), QStringLiteral("denoise"), QStringLiteral("gain"),
                           QStringLiteral("voice"), QStringLiteral("mix")});
    if (!AArguments.Inputs().isEmpty())
        RefuseCommandLine(QStringLiteral("--record takes no input files."));
    const QString seconds = AArguments.Value(QStringLiteral("record"));
    const QString output = AArguments.Value(QStringLiteral("output"));
    // One day, 86400 seconds.
    constexpr double MaxSeconds = 24 * 3600;
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    // Written as !(value > 0), so a NaN, which fails every comparison, is refused as well as 0 and
    // negatives.
    if (!ok || !(value > 0) || value > MaxSeconds)
        RefuseCommandLine(
            QStringLiteral("--record wants a number of seconds above 0 and up to 86400, not \"%1\".").arg(seconds));
    if (output.isEmpty())
        RefuseCommandLine(QStringLiteral("--record needs --output FILE.wav: where the recording goes."));
    const QFileInfo target(output);
    // A folder named like "take.wav" is refused too, since the recording must be a file.
    if (target.suffix().toLower() != QLatin1String("wav") || target.isDir())
        RefuseCommandLine(QStringLiteral("The recording \"%1\" must be a file name ending in .wav.").arg(output));
    if (!target.absoluteDir().exists())
        RefuseCommandLine(QStringLiteral("The folder of the output \"%1\" does not exist.").arg(output));
    TRecordOptions options;
    // The seconds are rounded to whole milliseconds: 1.25 s gives 1250.
    options.Ms = qint64(value * 1000 + 0.5);
    // With no --device the name is empty, which asks for the default input.
    options.DeviceName = AArguments.Value(QStringLiteral("device"));
    options.Output = target.absoluteFilePath();
    return options;
}
