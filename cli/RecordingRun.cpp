/*
 * Runs one recording. The input device is looked up and the recorder is started with a length
 * limit. A local event loop then waits for the recorder's Finished, which comes at the limit or
 * after a signal asks it to stop. Report then turns the recorder's state into the exit code.
 */
#include "cli/RecordingRun.h"

#include "audio/SoundServerError.h"
#include "audio/VoiceRecorder.h"
#include "cli/ConsoleText.h"

#include <QFileInfo>

namespace {

constexpr int ExitFailure = 1;

} // namespace

TRecordingRun::TRecordingRun(const TRecordOptions &AOptions)
    : FOptions(AOptions)
{}

int TRecordingRun::Run()
{
    TVoiceRecorder recorder;
    TSoundDevice input;
    try {
        // A sound server error while looking up the device ends the run before any recording
        // starts.
        input = SoundDevices::Input(FOptions.DeviceName);
    } catch (const ESoundServerError &error) {
        PrintLine(stderr, QStringLiteral("Error: ") + QString::fromStdString(error.what()));
        return ExitFailure;
    }
    recorder.SetLengthLimitMs(FOptions.Ms);
    if (!recorder.Start(input, FOptions.Output, true)) {
        PrintLine(stderr, QStringLiteral("Error: ") + recorder.ErrorText());
        return ExitFailure;
    }
    PrintLine(
        stderr,
        QStringLiteral("Recording from \"%1\" into %2 (Ctrl+C ends it)").arg(input.Description, recorder.FilePath()));
    // A signal only asks the recorder to stop. The loop ends on its Finished, so Report runs only
    // after the recorder has reported its end.
    FSignals.OnSignal = [&recorder](int) { recorder.Stop(); };
    QObject::connect(&recorder, &TVoiceRecorder::Finished, &FLoop, &QEventLoop::quit);
    FLoop.exec();
    return Report(recorder);
}

int TRecordingRun::Report(const TVoiceRecorder &ARecorder)
{
    if (!ARecorder.ErrorText().isEmpty())
        PrintLine(stderr, QStringLiteral("Error: ") + ARecorder.ErrorText());
    // Without the file there is nothing to announce as recorded.
    if (!QFileInfo::exists(ARecorder.FilePath()))
        return ExitFailure;
    PrintLine(
        stdout,
        QStringLiteral("Recorded: %1 (%2 s)").arg(ARecorder.FilePath()).arg(ARecorder.ElapsedMs() / 1000.0, 0, 'f', 1));
    // A file is announced even when an error came with it, but then the run counts as failed.
    return ARecorder.ErrorText().isEmpty() ? 0 : ExitFailure;
}
