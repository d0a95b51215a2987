#pragma once

#include "audio/PcmFormat.h"
#include "audio/PcmPipeSource.h"
#include "audio/PulsePlaybackStream.h"
#include "effects/Voice.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

// Plays an effect on a sound file while ffmpeg is still computing it: ffmpeg
// runs the preset's own filter graph and writes raw samples to a pipe, which
// is read ahead on a thread into a buffer the sound server's stream takes
// from on its own thread: a busy event loop here is not heard. Nothing is
// written to any file. Another effect
// continues at the position being heard; when the computing falls behind, the
// sound pauses until some of it is buffered again instead of stuttering.
class TPreviewPlayer : public QObject
{
    Q_OBJECT

public:
    explicit TPreviewPlayer(QObject *AParent = nullptr);
    // Stops the sound and the child; no thread is left behind.
    ~TPreviewPlayer() override;

    // Plays AInput from its start with AVoice; a preview already playing stops
    // first. A voice without effect or stages plays the input as it is. An
    // input that cannot be played ends in Failed (never synchronously).
    void Start(const QString &AInput, const TVoice &AVoice);
    // Goes on at the position being heard, with AVoice. Nothing while stopped.
    void SwitchEffect(const TVoice &AVoice);
    // Silences at once; emits nothing, not even a failure of this preview
    // that is still on its way.
    void Stop();

    bool IsPlaying() const { return FPlaying; }
    // The position in the input being heard now, in ms.
    qint64 PositionMs() const;
    // How often the sound ran dry before the input's end and paused to refill.
    int Underruns() const { return FUnderruns.load(); }
    static constexpr TPcmFormat Format{};

signals:
    // The first samples of this preview went to the sound server.
    void FirstSound();
    // The input's end has been played.
    void Finished();
    // AReason: ffmpeg's or the sound output's own words. A file ffmpeg cannot
    // read ends here, once ffmpeg has said so, without a sound.
    void Failed(const QString &AReason);

private:
    // Why AInput is no file to read, naming it; empty when it is a regular file.
    static QString WhyNoFile(const QString &AInput);
    bool StartStream(qint64 AInputMs);
    void StopStream();
    bool OpenOutput();
    qint64 Pull(char *AData, qint64 ABytes, bool ARanDry);
    void Watch();
    void CheckEnd();
    bool ServerStalled(bool AWaitingOnServer);
    void Fail(const QString &AReason);

    TPcmPipeSource FSource;
    std::unique_ptr<TPulsePlaybackStream> FOutput; // the current stream's, or null
    QTimer FWatchTimer; // the end, failures and a silent server; never the sound itself
    QString FInput;
    TVoice FVoice;
    qint64 FStreamStartMs = 0; // input position the current stream began at
    qint64 FGivenBytes = 0;    // given to the current output; the server's thread's once it is open
    bool FPlaying = false;
    // Set on the sound server's thread, read here.
    std::atomic<bool> FRefilling = true; // waiting until enough is buffered to (re)start
    std::atomic<bool> FSoundStarted = false;
    std::atomic<int> FUnderruns = 0;
    QElapsedTimer FServerQuiet; // since the output last took or played anything
    qint64 FLastHeard = -1;
    // Counts starts and stops: a late failure or first sound of an earlier one is dropped.
    std::atomic<quint64> FRun = 0;
};
