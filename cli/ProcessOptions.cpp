/*
 * Checks the options of a run or of --print-command: the job count and where each input's result
 * is saved. ResolveOutputs turns --output into one absolute path per input. In an existing folder
 * the names come from BatchTargets in the chosen format; otherwise one .wav or .mp3 file takes a
 * single input. Without --output, Outputs stays empty and nothing is saved. Each refusal goes
 * through RefuseCommandLine.
 */
#include "cli/ProcessOptions.h"

#include "effects/BatchTargets.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

// The saved file's format by its name: "wav" or "mp3", empty for anything else.
QString FormatOfFile(const QString &APath)
{
    // Case is ignored, so "Take.MP3" gives "mp3"; a name with no suffix gives an empty string.
    const QString suffix = QFileInfo(APath).suffix().toLower();
    return suffix == QLatin1String("wav") || suffix == QLatin1String("mp3") ? suffix : QString();
}

} // namespace

TProcessOptions TProcessOptions::Parse(const TCommandLineArguments &AArguments, const TVoiceOptions &AVoice, int AJobs,
                                       const QStringList &AInputs)
{
    TProcessOptions options;
    options.Voice = AVoice;
    options.Jobs = AJobs;
    options.Inputs = AInputs;
    const bool output = AArguments.IsSet(QStringLiteral("output"));
    const bool format = AArguments.IsSet(QStringLiteral("format"));
    // --format with no folder to apply to is refused rather than ignored.
    if (format && !output)
        RefuseCommandLine(QStringLiteral("--format applies only to an --output folder."));
    if (output)
        options.ResolveOutputs(AArguments.Value(QStringLiteral("output")), AArguments.Value(QStringLiteral("format")));
    return options;
}

int TProcessOptions::ParseJobs(const TCommandLineArguments &AArguments)
{
    if (!AArguments.IsSet(QStringLiteral("jobs")))
        return 1;
    const QString text = AArguments.Value(QStringLiteral("jobs"));
    // 0 (every processor) is allowed here, unlike the sliders' positions.
    constexpr int JobsMaximum = 64;
    // Trimmed, so " 0" also asks for every processor; std::max keeps the count at 1 or more.
    if (text.trimmed() == QLatin1String("0"))
        return std::max(1, QThread::idealThreadCount());
    try {
        // Any other text must be a whole number from 1 to 64; an EVoiceError from the parser
        // becomes ECommandLineError with the same message.
        return ParseWholeNumber(QStringLiteral("--jobs"), text, 1, JobsMaximum);
    } catch (const EVoiceError &error) {
        RefuseCommandLine(QString::fromUtf8(error.what()));
    }
}

void TProcessOptions::ResolveOutputs(const QString &AOutput, const QString &AFormat)
{
    if (AOutput.isEmpty())
        RefuseCommandLine(QStringLiteral("The --output name is empty."));
    const QFileInfo target(AOutput);
    // An existing folder wins, even one named like "x.wav".
    if (target.isDir()) {
        // No --format gives wav; the value is lower-cased, so "MP3" is taken as mp3.
        const QString format = AFormat.isEmpty() ? QStringLiteral("wav") : AFormat.toLower();
        if (format != QLatin1String("wav") && format != QLatin1String("mp3"))
            RefuseCommandLine(QStringLiteral("--format must be wav or mp3, not \"%1\".").arg(AFormat));
        try {
            Outputs = BatchTargets(Inputs, Voice.Label(), target.absoluteFilePath(), format);
        } catch (const std::runtime_error &error) {
            RefuseCommandLine(QString::fromUtf8(error.what()));
        }
        return;
    }
    // A trailing '/' shows that a folder was meant, so the message speaks of a missing folder
    // rather than a bad file name.
    if (AOutput.endsWith(QLatin1Char('/')))
        RefuseCommandLine(QStringLiteral("The output folder \"%1\" does not exist.").arg(AOutput));
    if (!AFormat.isEmpty())
        RefuseCommandLine(
            QStringLiteral("--format applies only to an --output folder; a file's name ends in .wav or .mp3."));
    if (FormatOfFile(AOutput).isEmpty())
        RefuseCommandLine(
            QStringLiteral("The output \"%1\" is neither an existing folder nor a file name ending in .wav or .mp3.")
                .arg(AOutput));
    // From here on the output is one file, which only one input can fill.
    if (Inputs.size() > 1)
        RefuseCommandLine(
            QStringLiteral("Several inputs cannot be saved to one file: give an existing folder as --output."));
    if (!target.absoluteDir().exists())
        RefuseCommandLine(QStringLiteral("The folder of the output \"%1\" does not exist.").arg(AOutput));
    // Writing the result over its own input is refused before anything runs.
    if (IsSameFile(AOutput, Inputs.first()))
        RefuseCommandLine(QStringLiteral("The output \"%1\" is the input itself; it would be lost.").arg(AOutput));
    Outputs.append(target.absoluteFilePath());
}

QString ToolInput(const QString &AInput)
{
    return QFileInfo(AInput).absoluteFilePath();
}
