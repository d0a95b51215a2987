/*
 * Records one input at a time into a file writer. Start opens the file, then a device watch and a
 * record stream. A read timer moves what the server has gathered into the file, and a check timer
 * ends a recording whose file stops growing. The watch ends it when its input is removed or the
 * server goes. Every ending goes through End, which drains the stream, finishes or discards the
 * file, sets the error and emits Finished.
 */
#include "audio/VoiceRecorder.h"

#include "audio/PulseRecordStream.h"
#include "audio/SoundDeviceWatch.h"
#include "audio/SoundServerError.h"

namespace {

constexpr int ReadMs = 50;
constexpr int CheckMs = 250;
// An input that delivers nothing for this long is taken as gone.
constexpr int SilentChecksAsGone = 5000 / CheckMs;
constexpr int MaxChannels = 2;
// What the server's thread may gather while this thread is busy elsewhere.
constexpr int MostBufferedMs = 10000;

} // namespace

TVoiceRecorder::TVoiceRecorder(QObject *AParent)
    : QObject(AParent)
{
    FReadTimer.setInterval(ReadMs);
    FDeliveryTimer.setInterval(CheckMs);
    connect(&FReadTimer, &QTimer::timeout, this, &TVoiceRecorder::ReadAvailable);
    connect(&FDeliveryTimer, &QTimer::timeout, this, &TVoiceRecorder::CheckDelivery);
}

TVoiceRecorder::~TVoiceRecorder()
{
    // Closing the window or the program keeps what was recorded.
    if (IsRecording())
        End(QString());
}

TPcmFormat TVoiceRecorder::FormatFor(const TSoundDevice &AInput)
{
    // A rate outside 8000 to 192000 Hz, or no channel count, keeps the default format's value; 6
    // channels become 2.
    TPcmFormat format;
    if (AInput.Rate >= 8000 && AInput.Rate <= 192000)
        format.SampleRate = AInput.Rate;
    if (AInput.Channels >= 1)
        format.Channels = std::min(AInput.Channels, MaxChannels);
    return format;
}

bool TVoiceRecorder::Start(const TSoundDevice &AInput, const QString &APath, bool AReplace)
{
    FError.clear();
    if (IsRecording()) {
        FError = QStringLiteral("A recording is already running.");
        return false;
    }
    if (AInput.Name.isEmpty()) {
        FError = QStringLiteral("No audio input was found. Connect a microphone and try again.");
        return false;
    }
    const TPcmFormat format = FormatFor(AInput);
    // The file is opened before the server is asked, and is discarded again if the server part
    // fails.
    if (!FWriter.Open(APath, format, AReplace)) {
        FError = QStringLiteral("The file \"%1\" cannot be created: %2").arg(APath, FWriter.ErrorText());
        return false;
    }
    try {
        FWatch = new TSoundDeviceWatch(this);
        FStream =
            std::make_unique<TPulseRecordStream>(AInput.Name, format.SampleRate, uint32_t(format.BytesForMs(ReadMs)),
                                                 format.Channels, MostBufferedMs, "Recording");
    } catch (const ESoundServerError &error) {
        // Either constructor may have raised; a watch already made is deleted here.
        delete FWatch;
        FWatch = nullptr;
        FError = QString::fromStdString(error.what());
        FWriter.Discard();
        return false;
    }
    FPath = APath;
    FInput = AInput;
    // Connected only after success, so a failed start never receives these signals.
    connect(FWatch, &TSoundDeviceWatch::InputRemoved, this, &TVoiceRecorder::InputRemoved);
    connect(FWatch, &TSoundDeviceWatch::ServerGone, this, [this] { End(Gone()); });
    // No byte count equals -1, so the first check never counts as quiet.
    FBytesAtLastCheck = -1;
    FQuietChecks = 0;
    FReadTimer.start();
    FDeliveryTimer.start();
    return true;
}

void TVoiceRecorder::Stop()
{
    if (IsRecording())
        End(QString());
}

void TVoiceRecorder::ReadAvailable()
{
    if (!IsRecording())
        return;
    QByteArray samples;
    QString failure;
    const bool working = FStream->TakeAll(samples, failure);
    Write(samples);
    // Write may already have ended the recording, which is why it is asked again.
    if (IsRecording() && !working)
        End(Gone());
}

// Appends what arrived, within the length limit; ends the recording when the
// file cannot grow or the limit is reached.
void TVoiceRecorder::Write(QByteArray ASamples)
{
    if (FLengthLimitMs > 0) {
        const qint64 room = FWriter.Format().BytesForMs(FLengthLimitMs) - FWriter.DataBytes();
        // If the limit is 96000 bytes and 95000 are written, a 2000-byte delivery keeps 1000, and
        // the check below then ends the recording.
        ASamples.truncate(std::max<qint64>(room, 0));
    }
    if (ASamples.isEmpty())
        return;
    if (!FWriter.Append(ASamples.constData(), ASamples.size())) {
        End(QStringLiteral("The recording stopped: %1. What was recorded until then is kept.")
                .arg(FWriter.ErrorText()));
        return;
    }
    emit Captured(FWriter.DurationMs(), Peak(ASamples));
    if (FLengthLimitMs > 0 && FWriter.DataBytes() >= FWriter.Format().BytesForMs(FLengthLimitMs))
        End(QString());
}

QString TVoiceRecorder::Gone() const
{
    return QStringLiteral("The audio input \"%1\" stopped working. What was recorded until then is kept.")
        .arg(FInput.Description);
}

void TVoiceRecorder::InputRemoved(quint32 AIndex)
{
    if (IsRecording() && AIndex == FInput.Index)
        End(QStringLiteral("The audio input \"%1\" was disconnected. What was recorded until then is kept.")
                .arg(FInput.Description));
}

// A server that stalls sends no failure: sound that stops coming ends it too.
void TVoiceRecorder::CheckDelivery()
{
    if (!IsRecording())
        return;
    // Counts consecutive checks over which the file did not grow; any growth resets the count.
    FQuietChecks = FWriter.DataBytes() == FBytesAtLastCheck ? FQuietChecks + 1 : 0;
    FBytesAtLastCheck = FWriter.DataBytes();
    if (FQuietChecks >= SilentChecksAsGone)
        End(QStringLiteral("The audio input \"%1\" stopped delivering sound. What was recorded until then is kept.")
                .arg(FInput.Description));
}

void TVoiceRecorder::End(const QString &AError)
{
    if (!IsRecording())
        return;
    FReadTimer.stop();
    FDeliveryTimer.stop();
    // Whatever the server handed over before the end belongs to the recording.
    QByteArray rest;
    QString failure;
    FStream->TakeAll(rest, failure);
    FStream.reset();
    // Disconnected before the deferred delete, so anything the watch still emits before it goes no
    // longer reaches this recorder.
    FWatch->disconnect(this);
    FWatch->deleteLater();
    FWatch = nullptr;
    // The remainder is kept only on an end without error, with a writer that has not failed and no
    // length limit it could overrun.
    if (AError.isEmpty() && !FWriter.Failed() && FLengthLimitMs == 0)
        FWriter.Append(rest.constData(), rest.size());
    const bool written = FWriter.Finish();
    FError = AError;
    if (FError.isEmpty() && !written)
        FError = QStringLiteral("The recording could not be completed: %1").arg(FWriter.ErrorText());
    // An empty recording leaves no file, and any error also says nothing was recorded.
    if (FWriter.DataBytes() == 0) {
        FWriter.Discard();
        if (!FError.isEmpty())
            FError += QStringLiteral(" Nothing had been recorded yet.");
    }
    emit Finished();
}

double TVoiceRecorder::Peak(const QByteArray &ASamples)
{
    int peak = 0;
    const auto *samples = reinterpret_cast<const qint16 *>(ASamples.constData());
    for (qsizetype i = 0; i < ASamples.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    // Dividing by 32768 makes the loudest negative sample give 1.0 and the loudest positive one
    // just under it.
    return peak / 32768.0;
}
