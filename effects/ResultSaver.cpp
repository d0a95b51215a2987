/*
 * Saves a finished work file to its target: a WAV by copying, an MP3 by converting with the
 * external tool. The MP3 path is split into steps so that the blocking SaveAsMp3 and a conversion
 * driven by the event loop can share them: make a file beside the target, build the command, and
 * conclude from the tool's result. Each failure writes its reason to AWhy when one is given and
 * returns false.
 */
#include "effects/ResultSaver.h"

#include "effects/ExternalTool.h"
#include "effects/FileBesideTarget.h"
#include "effects/FileSizeOf.h"
#include "effects/RunAndWait.h"
#include "effects/SaveTarget.h"
#include "effects/WavCopy.h"
#include "platform/CommandLine.h"
#include "platform/ExecutableFolder.h"

#include <QFileInfo>
#include <cstring>

namespace {

// Returns false so that callers can write "return Fail(...)".
bool Fail(QString *AWhy, const QString &AReason)
{
    if (AWhy)
        *AWhy = AReason;
    return false;
}

QString ToolName()
{
    return QLatin1String(ExternalToolProgram);
}

} // namespace

bool SaveAsWav(const QString &AWorkFile, const QString &ATarget, QString *AWhy)
{
    TWavCopy copy;
    // The copy runs only when Open succeeded; either step fills AWhy.
    return copy.Open(AWorkFile, ATarget, AWhy) && copy.CopyAll(AWhy);
}

QString Mp3ConversionCommand(const QString &AWorkFile, const QString &ATarget)
{
    // -y lets the tool write over the file already made beside the target, -xerror makes it stop
    // at an error, and -f mp3 sets the format whatever the name's extension.
    return ToolName() + QStringLiteral(" -y -xerror -i ") + Platform::QuoteArgument(AWorkFile)
           + QStringLiteral(" -f mp3 ") + Platform::QuoteArgument(ATarget);
}

std::unique_ptr<TFileBesideTarget> CreateMp3BesideTarget(const QString &ATarget, QString *AWhy)
{
    // A refusal ends it before anything is created.
    const QString refusal = SaveTargetRefusal(ATarget);
    if (!refusal.isEmpty()) {
        Fail(AWhy, refusal);
        return nullptr;
    }
    // A link stays: the file it points to is replaced.
    auto converted = std::make_unique<TFileBesideTarget>(SaveTargetFile(ATarget));
    if (converted->Create())
        return converted;
    Fail(AWhy, QStringLiteral("cannot write beside %1: %2").arg(ATarget, converted->ErrorText()));
    return nullptr;
}

bool ConcludeMp3Conversion(const TRunAndWaitResult &AResult, TFileBesideTarget &AConverted, const QString &ATarget,
                           QString *AWhy)
{
    // Checks run in order: start, stop, exit code, size, replacement. The first that fails gives
    // the reason, so the target is replaced only when all the earlier ones pass; for example, exit
    // code 1 gives "<tool> failed with exit code 1".
    if (!AResult.Started)
        return Fail(
            AWhy,
            QStringLiteral("cannot start %1: %2").arg(ToolName(), QString::fromLocal8Bit(strerror(AResult.StartError))));
    if (AResult.Stopped)
        return Fail(AWhy, QStringLiteral("the conversion was stopped"));
    if (AResult.ExitCode != 0)
        return Fail(AWhy, QStringLiteral("%1 failed with exit code %2").arg(ToolName()).arg(AResult.ExitCode));
    // A size of zero or less counts as nothing written.
    if (FileSizeOf(AConverted.Path()) <= 0)
        return Fail(AWhy, QStringLiteral("%1 wrote nothing to %2").arg(ToolName(), ATarget));
    if (!AConverted.ReplaceTarget())
        return Fail(AWhy, QStringLiteral("cannot replace %1: %2").arg(ATarget, AConverted.ErrorText()));
    return true;
}

bool SaveAsMp3(const QString &AWorkFile, const QString &ATarget, QString *AWhy)
{
    // The tool runs in the executable\'s folder: relative names must not move there.
    const QString target = QFileInfo(ATarget).absoluteFilePath();
    const std::unique_ptr<TFileBesideTarget> converted = CreateMp3BesideTarget(target, AWhy);
    if (!converted)
        return false;
    const QString command = Mp3ConversionCommand(QFileInfo(AWorkFile).absoluteFilePath(), converted->Path());
    // RunAndWait blocks until the tool ends; its result is judged by the same checks as the
    // conversion driven by the event loop.
    return ConcludeMp3Conversion(RunAndWait(command, Platform::ExecutableFolder()), *converted, target, AWhy);
}
