/*
 * Runs the windowless mode: it decodes argv as file names, parses it into a TCommandLineOptions,
 * and Carry dispatches on the action. Processing and recording refuse unusable inputs or targets
 * before any work starts. Processing, recording and printing commands then read the app identity
 * and create the data folder. Errors arrive as exceptions, which RunCommandLine prints after the
 * program's name. A usage error gives exit status 2 and any other failure gives 1; each action
 * otherwise returns its own status.
 */
#include "cli/CommandLineMode.h"

#include "audio/RecordingPlace.h"
#include "cli/BatchRunner.h"
#include "cli/CommandLineOptions.h"
#include "cli/ConsoleText.h"
#include "cli/LiveMode.h"
#include "cli/PreviewRun.h"
#include "cli/RecordingRun.h"
#include "effects/EffectPresets.h"
#include "effects/SaveTarget.h"
#include "effects/SoundInput.h"
#include "effects/VoiceGraph.h"
#include "effects/VoiceStore.h"
#include "identity/AppIdentity.h"
#include "platform/ExecutableFolder.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int ListEffects()
{
    for (const TEffectPreset &preset : EffectPresets())
        PrintLine(stdout, QString::fromUtf8(preset.Item));
    return 0;
}

int ListVoices()
{
    ReadAppIdentity(Platform::ExecutablePath());
    for (const QString &name : TVoiceStore().Names())
        PrintLine(stdout, name);
    return 0;
}

int PrintVersion()
{
    ReadAppIdentity(Platform::ExecutablePath());
    PrintLine(stdout, AppProductName + QLatin1Char(' ') + AppVersion);
    return 0;
}

int PrintCommands(const TProcessOptions &AOptions)
{
    for (const QString &input : AOptions.Inputs)
        PrintLine(stdout, BuildVoiceCommand(ToolInput(input), AOptions.Voice.Voice));
    return 0;
}

// The work file lives in the same data folder as the window's.
void SetUpIdentity()
{
    ReadAppIdentity(Platform::ExecutablePath());
    CreateAppDataFolder();
}

// Before anything runs: an input that cannot be read or a place that cannot
// take a result is no reason to work.
void RefuseAny(const QStringList &APaths, QString (*ARefusal)(const QString &))
{
    for (const QString &path : APaths) {
        // An empty refusal means the path is fine. The first non-empty one ends the whole command
        // as a runtime_error, which RunCommandLine reports with status 1 because it is no
        // ECommandLineError.
        const QString refusal = ARefusal(path);
        if (!refusal.isEmpty())
            throw std::runtime_error(refusal.toStdString());
    }
}

int Process(const TProcessOptions &AOptions)
{
    // Inputs are checked before outputs, and both before SetUpIdentity, so a refused run never
    // creates the data folder.
    RefuseAny(AOptions.Inputs, SoundInputRefusal);
    RefuseAny(AOptions.Outputs, SaveTargetRefusal);
    SetUpIdentity();
    // A window or another batch may be running meanwhile.
    UseOwnWorkFile();
    // The runner's status is the process's: 0, 1, or 128 plus the signal's number.
    return TBatchRunner(AOptions).Run();
}

int Carry(const TCommandLineOptions &AOptions, const QString &AProgram)
{
    switch (AOptions.Action) {
    case TCommandLineAction::Help:
        std::fputs(TCommandLineOptions::UsageText(AProgram).toUtf8().constData(), stdout);
        return 0;
    case TCommandLineAction::Version:
        return PrintVersion();
    case TCommandLineAction::ListEffects:
        return ListEffects();
    case TCommandLineAction::ListVoices:
        return ListVoices();
    case TCommandLineAction::PrintCommand:
        SetUpIdentity();
        return PrintCommands(std::get<TProcessOptions>(AOptions.Options));
    case TCommandLineAction::Run:
        return Process(std::get<TProcessOptions>(AOptions.Options));
    case TCommandLineAction::Preview: {
        const auto &preview = std::get<TPreviewOptions>(AOptions.Options);
        // Preview writes no file, so only its input is checked, and it skips SetUpIdentity.
        RefuseAny({preview.Input}, SoundInputRefusal);
        return TPreviewRun(preview).Run();
    }
    case TCommandLineAction::Record: {
        const auto &record = std::get<TRecordOptions>(AOptions.Options);
        RefuseAny({record.Output}, SaveTargetRefusal);
        SetUpIdentity();
        // Runs after SetUpIdentity and before the new recording starts.
        TRecordingPlace::RepairLeftovers();
        return TRecordingRun(record).Run();
    }
    case TCommandLineAction::Live:
        return RunLiveMode(std::get<TLiveOptions>(AOptions.Options));
    }
    // Reached only for an Action value that none of the cases handles.
    return ExitFailure;
}

} // namespace

int RunCommandLine(int argc, char *argv[])
{
    // File names as their bytes: Qt's own list turns bytes that are not UTF-8 into U+FFFD.
    QStringList arguments;
    // argv[0] is decoded too, so arguments.value(0) can give the program's name; mid(1) drops it
    // before parsing.
    for (int i = 0; i < argc; ++i)
        arguments << Platform::DecodeFileName(argv[i]);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tonara"));
    // Only the file name prefixes the messages: "/usr/bin/tonara" gives "tonara".
    const QString program = QFileInfo(arguments.value(0)).fileName();
    TCommandLineOptions options;
    try {
        options = TCommandLineOptions::Parse(arguments.mid(1));
    } catch (const ECommandLineError &error) {
        PrintLine(stderr, program + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        PrintLine(stderr, QStringLiteral("Try '%1 --help' for more information.").arg(program));
        // A parse error prints the hint line as well and stops before any action runs.
        return ExitUsage;
    }
    try {
        return Carry(options, program);
    } catch (const std::exception &error) {
        // No hint line is printed here. An ECommandLineError raised while carrying out still
        // counts as a usage error, and any other std::exception gives 1.
        PrintLine(stderr, program + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        // A file named on the command line can be found wrong only once it is read.
        return dynamic_cast<const ECommandLineError *>(&error) ? ExitUsage : ExitFailure;
    }
}
