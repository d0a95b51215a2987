#include "app/ApplicationMain.h"

#include "cli/CommandLineMode.h"
#include "cli/ConsoleText.h"
#include "cli/LaunchArguments.h"
#include "gui/AppForm.h"
#include "gui/QuitOnTermination.h"
#include "gui/SingleInstance.h"
#include "platform/ChildProcess.h"
#include "platform/FileName.h"
#include "platform/NamedSemaphore.h"

#include <QApplication>
#include <cstdio>

namespace {

QStringList ArgumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << Platform::DecodeFileName(argv[i]);
    return arguments;
}

// Hands the sound to the running window; 0 when it played it, 1 (why not on
// standard error) when it did not, 2 for a line without its one sound.
int PlaySoundInRunningWindow(const QString &ASound)
{
    if (ASound.isEmpty()) {
        PrintLine(stderr, QStringLiteral("Usage: tonara --play-sound N|FILE"));
        return 2;
    }
    const TSingleInstance::TSoundAnswer answer = TSingleInstance::RequestSound(ASound);
    if (answer.Taken)
        return 0;
    PrintLine(stderr, answer.Message);
    return 1;
}

} // namespace

int RunApplication(int argc, char *argv[])
{
    Platform::RestoreDefaultChildSignal();
    // Marks a running instance for installers; it stops no second start (the
    // one-window socket below decides what a second start does).
    Platform::CreateNamedSemaphore(QStringLiteral("QUILLABY_Tonara"));
    const TLaunchArguments launch = TLaunchArguments::Decide(ArgumentsOf(argc, argv));
    if (launch.PlaySound) {
        const QCoreApplication application(argc, argv);
        return PlaySoundInRunningWindow(launch.Sound);
    }
    if (launch.CommandLineMode)
        return RunCommandLine(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonara"));
    // Lets the desktop match the window with the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillaby.Tonara"));
    // "Open with" on a running window adds to its list instead of opening
    // another; a start without files opens a window of its own.
    if (!launch.Files.isEmpty() && TSingleInstance::ForwardFiles(launch.Files))
        return 0;
    // Before the window, so the window is gone before the signals are let go.
    const TQuitOnTermination quitOnTermination;
    TAppForm appForm;
    appForm.show();
    TSingleInstance singleInstance;
    singleInstance.Listen([&appForm](const QStringList &APaths) { appForm.OpenFilesFromAnotherStart(APaths); },
                          [&appForm](const QString &ASound) { return appForm.PlaySoundFromAnotherStart(ASound); });
    if (!launch.Files.isEmpty())
        appForm.OpenSoundFiles(launch.Files);
    return QApplication::exec();
}
