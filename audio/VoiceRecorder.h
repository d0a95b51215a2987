#pragma once

#include "audio/SoundDevices.h"
#include "audio/WavWriter.h"

#include <QObject>
#include <QTimer>
#include <memory>

class TPulseRecordStream;
class TSoundDeviceWatch;

// Records an audio input into a WAV file through the shared connection to the
// sound server; the server's thread gathers the sound and this object's thread
// writes it. Written with TWavWriter, so the file is a valid WAV at every
// moment. The recording ends on Stop, after a set length, or by itself when the
// input or the server goes away, stops delivering or the file cannot grow; what
// was recorded is kept in every case.
class TVoiceRecorder : public QObject
{
    Q_OBJECT

public:
    explicit TVoiceRecorder(QObject *AParent = nullptr);
    ~TVoiceRecorder() override;

    // 16-bit, the input's own rate and at most two channels: the server then
    // hands over the samples as the microphone gives them, unconverted.
    static TPcmFormat FormatFor(const TSoundDevice &AInput);

    // Starts recording AInput into APath (replaced only with AReplace; a link
    // there is written through). False with ErrorText() when no input is given,
    // the file cannot be made or the server cannot record; no file of its own
    // is left then.
    bool Start(const TSoundDevice &AInput, const QString &APath, bool AReplace = false);
    // Ends by itself after this much sound (0: no limit); call before Start.
    void SetLengthLimitMs(qint64 AMs) { FLengthLimitMs = AMs; }
    // Ends the recording and keeps it; Finished follows at once.
    void Stop();

    bool IsRecording() const { return FStream != nullptr; }
    QString FilePath() const { return FPath; }
    qint64 ElapsedMs() const { return FWriter.DurationMs(); }
    // Why the recording failed or ended by itself; empty after Stop or the length limit.
    QString ErrorText() const { return FError; }

signals:
    // Each delivery of sound: the length so far and its loudest sample (0 to 1).
    void Captured(qint64 AElapsedMs, double APeak);
    // The recording has ended and the file is complete. A recording without a
    // single sample is deleted, unless it replaced a file that stood there:
    // FilePath() then no longer exists.
    void Finished();

private:
    void ReadAvailable();
    void CheckDelivery();
    void InputRemoved(quint32 AIndex);
    void End(const QString &AError);
    void Write(QByteArray ASamples);
    QString Gone() const;
    static double Peak(const QByteArray &ASamples);

    TWavWriter FWriter;
    std::unique_ptr<TPulseRecordStream> FStream;
    TSoundDeviceWatch *FWatch = nullptr; // a child; it goes later, as it may be the one calling
    TSoundDevice FInput;
    QTimer FReadTimer;
    QTimer FDeliveryTimer; // looks for sound that stopped coming
    QString FPath;
    QString FError;
    qint64 FLengthLimitMs = 0;
    qint64 FBytesAtLastCheck = -1;
    int FQuietChecks = 0;
};
