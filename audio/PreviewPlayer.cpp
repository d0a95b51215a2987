#include "audio/PreviewPlayer.h"

#include "audio/SoundServerError.h"
#include "effects/ExternalTool.h"
#include "effects/SoundInput.h"
#include "effects/VoiceGraph.h"

#include <QFileInfo>
#include <QTimer>

#include <cstring>

namespace {

// ffmpeg computes up to this far ahead of what is heard.
constexpr qint64 AheadMs = 4000;
// What the sound server holds: small, so another effect is heard soon.
constexpr qint64 SinkBufferMs = 150;
// Sound starts once this much is there (or the input has ended) ...
constexpr qint64 StartMs = 60;
// ... and after running dry, once this much is, so a slow machine pauses
// now and then instead of stuttering all along.
constexpr qint64 RefillMs = 1000;
constexpr int WatchIntervalMs = 20;

QString MsAsSeconds(qint64 AMs)
{
    return QString::number(double(AMs) / 1000, 'f', 3);
}

// Why ffmpeg could not be started, from the error number.
QString StartErrorText(int AError)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(ExternalToolProgram), QString::fromLocal8Bit(strerror(AError)));
}

QStringList PreviewArguments(const QString &AInput, const TVoice &AVoice, qint64 AStartMs, const TPcmFormat &AFormat)
{
    QStringList arguments{QLatin1String(ExternalToolProgram), QStringLiteral("-nostdin"),
                          QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    if (AStartMs > 0)
        arguments << QStringLiteral("-ss") << MsAsSeconds(AStartMs);
    // The input is named absolutely, so "pipe:x" or "a:b.wav" stays a file name.
    arguments << QStringLiteral("-i") << QFileInfo(AInput).absoluteFilePath();
    // Heard at once: as loud as the input, where the effect alone would change that.
    if (AVoice.HasEffect() || !AVoice.Stages.IsEmpty())
        arguments << VoiceFilterArguments(AVoice, TVoiceUse::Preview);
    // Small packets: the first sound should not wait for a large write.
    arguments << QStringLiteral("-flush_packets") << QStringLiteral("1");
    arguments << AFormat.FfmpegArguments() << QStringLiteral("pipe:1");
    return arguments;
}

} // namespace

TPreviewPlayer::TPreviewPlayer(QObject *AParent)
    : QObject(AParent), FSource(Format.BytesForMs(AheadMs))
{
    FWatchTimer.setInterval(WatchIntervalMs);
    connect(&FWatchTimer, &QTimer::timeout, this, &TPreviewPlayer::Watch);
}

TPreviewPlayer::~TPreviewPlayer()
{
    Stop();
}

QString TPreviewPlayer::WhyNoFile(const QString &AInput)
{
    // What stands there instead of a file, when something does: "No such file" would be untrue.
    const QString refusal = SoundInputRefusal(AInput);
    if (!refusal.isEmpty())
        return refusal;
    return QFileInfo(AInput).isFile() ? QString() : AInput + QStringLiteral(": No such file");
}

void TPreviewPlayer::Start(const QString &AInput, const TVoice &AVoice)
{
    Stop();
    FInput = AInput;
    FVoice = AVoice;
    FPlaying = true;
    FSoundStarted = false;
    FUnderruns = 0;
    const QString missing = WhyNoFile(AInput);
    if (!missing.isEmpty()) {
        Fail(missing);
        return;
    }
    if (StartStream(0))
        FWatchTimer.start();
}

void TPreviewPlayer::SwitchEffect(const TVoice &AVoice)
{
    if (!FPlaying) {
        FVoice = AVoice;
        return;
    }
    const qint64 position = PositionMs();
    FVoice = AVoice;
    StopStream();
    StartStream(position);
}

void TPreviewPlayer::Stop()
{
    ++FRun;
    FWatchTimer.stop();
    StopStream();
    FPlaying = false;
}

qint64 TPreviewPlayer::PositionMs() const
{
    const qint64 heardBytes = FOutput ? FOutput->HeardBytes() : 0;
    // The output of "Custom" runs faster or slower than the input.
    const double factor = VoiceLengthFactor(FVoice);
    return FStreamStartMs + qint64(double(Format.MsForBytes(heardBytes)) / factor);
}

bool TPreviewPlayer::StartStream(qint64 AInputMs)
{
    FStreamStartMs = AInputMs;
    FGivenBytes = 0;
    FLastHeard = -1;
    FRefilling = true;
    if (int error = FSource.Start(PreviewArguments(FInput, FVoice, AInputMs, Format))) {
        Fail(StartErrorText(error));
        return false;
    }
    return OpenOutput();
}

void TPreviewPlayer::StopStream()
{
    // Closing the output's stream drops what it still held: a switch is heard at once.
    FOutput.reset();
    FSource.Stop();
}

bool TPreviewPlayer::OpenOutput()
{
    try {
        FOutput = std::make_unique<TPulsePlaybackStream>(
            Format, TPulsePlaybackStream::TQueue{Format.BytesForMs(SinkBufferMs), Format.BytesForMs(StartMs)},
            [this](char *AData, qint64 ABytes, bool ARanDry) { return Pull(AData, ABytes, ARanDry); });
    } catch (const ESoundServerError &error) {
        Fail(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

// On the sound server's thread, while the output exists: the output is
// closed before the source is stopped or started again.
qint64 TPreviewPlayer::Pull(char *AData, qint64 ABytes, bool ARanDry)
{
    const bool ended = FSource.OutputEnded();
    if (ARanDry && FSoundStarted && !ended && FSource.Available() == 0) {
        ++FUnderruns;
        FRefilling = true;
    }
    if (FRefilling) {
        // A new output (a start or another effect) starts soon; one that ran dry waits longer.
        const qint64 wanted = Format.BytesForMs(FGivenBytes > 0 ? RefillMs : StartMs);
        if (FSource.Available() < wanted && !ended)
            return 0;
        FRefilling = false;
    }
    const qint64 given = FSource.Read(AData, ABytes, Format.BytesPerFrame());
    if (given == 0 && ended)
        return TPulsePlaybackStream::EndOfSound;
    FGivenBytes += given;
    if (given > 0 && !FSoundStarted.exchange(true)) {
        const quint64 run = FRun;
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == FRun)
                    emit FirstSound();
            },
            Qt::QueuedConnection);
    }
    return given;
}

void TPreviewPlayer::Watch()
{
    if (!FPlaying || !FOutput)
        return;
    if (const QString why = FOutput->Failure(); !why.isEmpty()) {
        Fail(why);
        return;
    }
    const bool sourceEnded = FSource.Ended();
    if (ServerStalled(!FRefilling && (sourceEnded || FSource.Available() > 0))) {
        Fail(QString::fromUtf8(ESoundServerError::NoAnswer().what()));
        return;
    }
    if (sourceEnded && FSource.Available() == 0)
        CheckEnd();
}

void TPreviewPlayer::CheckEnd()
{
    if (FSource.ExitCode() != 0 && !FSoundStarted) {
        const QString why = FSource.ErrorText();
        Fail(why.isEmpty() ? QStringLiteral("%1 failed.").arg(QLatin1String(ExternalToolProgram)) : why);
        return;
    }
    // The end is heard once the sound server has played everything.
    if (!FOutput->Drained())
        return;
    Stop();
    emit Finished();
}

// A server that stopped answering mid-play takes nothing and plays nothing:
// without this the preview would wait for it for ever. AWaitingOnServer: there
// was sound to write (or an end to play) and the output took none of it.
bool TPreviewPlayer::ServerStalled(bool AWaitingOnServer)
{
    const qint64 heard = FOutput->HeardBytes();
    if (!AWaitingOnServer || heard != FLastHeard || !FServerQuiet.isValid()) {
        FLastHeard = heard;
        FServerQuiet.start();
        return false;
    }
    return FServerQuiet.elapsed() > TPulseClient::AnswerTimeoutMs;
}

void TPreviewPlayer::Fail(const QString &AReason)
{
    Stop();
    // Never from within Start, so the caller's state is settled first; a
    // start or stop before it is served makes it stale.
    const quint64 run = FRun;
    QMetaObject::invokeMethod(
        this,
        [this, run, AReason] {
            if (run == FRun)
                emit Failed(AReason);
        },
        Qt::QueuedConnection);
}
