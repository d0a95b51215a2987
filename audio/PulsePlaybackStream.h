#pragma once

#include "audio/PcmFormat.h"
#include "audio/PulseClient.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct pa_operation;
struct pa_stream;
struct pa_time_event;

// A playback stream to an output of the sound server that takes its sound
// when the server asks for it, on the connection's thread, from what a
// producer has put in a buffer: no thread of the owner has to be on time.
// The stream's callbacks are this object's own and end with it, whatever the
// server still had on its way.
class TPulsePlaybackStream
{
public:
    // Copies up to ABytes (whole frames) to AData and says how many; EndOfSound
    // once nothing more will ever come, and the stream then plays out what it
    // holds. ARanDry: the output ran out of sound since the last call. Runs on
    // the connection's thread with its lock held: it must only copy, never wait.
    using TPull = std::function<qint64(char *AData, qint64 ABytes, bool ARanDry)>;
    static constexpr qint64 EndOfSound = -1;

    // How much the server keeps queued (Bytes), how much it waits for before
    // it starts playing (StartBytes), and in what steps it asks for more
    // (RequestBytes; -1 leaves that to the server).
    struct TQueue
    {
        qint64 Bytes;
        qint64 StartBytes;
        qint64 RequestBytes = -1;
    };

    // Opens a stream of AFormat, called AName, that plays what APull gives.
    // Without ASink it plays to the server's default output, and follows the
    // server when that moves; a stream to the sink ASink stays on it and
    // fails when it goes. Raises ESoundServerError.
    TPulsePlaybackStream(const TPcmFormat &AFormat, const TQueue &AQueue, TPull APull,
                         const QString &ASink = QString(), const char *AName = "Preview");
    ~TPulsePlaybackStream();
    TPulsePlaybackStream(const TPulsePlaybackStream &) = delete;
    TPulsePlaybackStream &operator=(const TPulsePlaybackStream &) = delete;

    // How much of what was written has been heard, by the server's clock.
    qint64 HeardBytes();
    // How often the output ran out of sound while playing, before the end.
    int Underflows() const { return FUnderflows; }
    // Everything up to EndOfSound has been played.
    bool Drained() const { return FDrained; }
    // What the server holds of it, in microseconds.
    quint64 LatencyUs();
    // How much the server keeps queued of it at most, as it settled that.
    qint64 ServerQueueBytes();
    // Why the stream broke, or empty.
    QString Failure();
    // True once the stream broke because its output was removed.
    bool OutputGone();

private:
    TPcmFormat FFormat;
    std::shared_ptr<TPulseClient> FClient;
    QString FSink;
    TPull FPull;
    // The rest is under the client's lock, but for the atomics.
    pa_stream *FStream = nullptr;
    pa_operation *FDrain = nullptr;
    pa_time_event *FRetry = nullptr;
    qint64 FWrittenBytes = 0;
    int FDryBefore = 0; // FUnderflows as the last pull was told it
    std::atomic<int> FUnderflows{0};
    std::atomic<bool> FDrained{false};
    QString FFailure;
    int FFailureCode = 0;

    void Connect(const TQueue &AQueue, const char *AName);
    void Close();
    void Fail();
    void Fill(size_t ABytes);
    void RetrySoon();
    static void OnStreamState(pa_stream *AStream, void *ASelf);
    static void OnWrite(pa_stream *AStream, size_t ABytes, void *ASelf);
    static void OnUnderflow(pa_stream *AStream, void *ASelf);
    static void OnDrained(pa_stream *AStream, int ASuccess, void *ASelf);
};
