#include "app/ApplicationMain.h"

#include "cli/CommandLineMode.h"
#include "cli/LaunchArguments.h"
#include "gui/AppForm.h"
#include "gui/QuitOnTermination.h"
#include "gui/SingleInstance.h"
#include "platform/ChildProcess.h"
#include "platform/FileName.h"
#include "platform/NamedSemaphore.h"

#include <QApplication>

namespace {

QStringList ArgumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << Platform::DecodeFileName(argv[i]);
    return arguments;
}

} // namespace

int RunApplication(int argc, char *argv[])
{
    Platform::RestoreDefaultChildSignal();
    // Marks a running instance for installers; it stops no second start (the
    // one-window socket below decides what a second start does).
    Platform::CreateNamedSemaphore(QStringLiteral("QUILLABY_Tonara"));
    const TLaunchArguments launch = TLaunchArguments::Decide(ArgumentsOf(argc, argv));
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
    singleInstance.Listen([&appForm](const QStringList &APaths) { appForm.OpenFilesFromAnotherStart(APaths); });
    if (!launch.Files.isEmpty())
        appForm.OpenSoundFiles(launch.Files);
    return QApplication::exec();
}
