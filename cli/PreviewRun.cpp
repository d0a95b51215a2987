/*
 * Runs one preview inside a local event loop. Finished, Failed and a termination signal each end
 * the loop with their own exit code, which Run returns.
 */
#include "cli/PreviewRun.h"

#include "cli/ConsoleText.h"
#include "cli/ProcessOptions.h"

#include <QTimer>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitAfterSignal = 128;

} // namespace

TPreviewRun::TPreviewRun(const TPreviewOptions &AOptions)
    : FOptions(AOptions)
{
    QObject::connect(&FPlayer, &TPreviewPlayer::Finished, &FLoop, [this] { FLoop.exit(0); });
    QObject::connect(&FPlayer, &TPreviewPlayer::Failed, &FLoop, [this](const QString &AReason) {
        PrintLine(stderr, QStringLiteral("Error: ") + AReason);
        FLoop.exit(ExitFailure);
    });
    FSignals.OnSignal = [this](int ASignal) {
        FPlayer.Stop();
        FLoop.exit(ExitAfterSignal + ASignal);
    };
}

int TPreviewRun::Run()
{
    // The player starts from the running loop, so a Finished or Failed reported at once still has
    // a loop to exit.
    QTimer::singleShot(0, &FLoop, [this] { FPlayer.Start(ToolInput(FOptions.Input), FOptions.Voice.Voice); });
    const int status = FLoop.exec();
    // The player is stopped on every path, not only after a signal.
    FPlayer.Stop();
    return status;
}
