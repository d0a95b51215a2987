#pragma once

#include "audio/ByteRing.h"
#include "audio/SoundMixer.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TLiveFilterGraph;
class TPulsePlaybackStream;
class TPulseRecordStream;
class TQueueTrim;

// The live chain: a recording stream from a source of the sound server, one
// effect's filter graph in-process, a playback stream into a sink, run block
// by block (256 frames, 5.8 ms) on a thread of its own, which queues what it
// plays for the sound server to take on its own thread. The effect can be
// swapped while it runs; level peaks, the latency and the dropouts are read
// from any thread.
class TLiveVoice : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlockFrames = 256;
    // What the playback stream keeps queued; less gives dropouts on a busy machine.
    static constexpr int PlaybackBufferMs = 30;

    explicit TLiveVoice(QObject *AParent = nullptr);
    ~TLiveVoice() override;

    // Opens the streams (a source and a sink by name, empty for the server's
    // default) and starts the chain with AGraph. A named sink is held to: its
    // removal stops the chain, and messages call it ASinkLabel. Raises
    // ESoundServerError when the server or a device is missing,
    // std::runtime_error for a graph that does not build; nothing runs then.
    void Start(const QString &ASource, const QString &ASink, const QString &AGraph,
               const QString &ASinkLabel = QString());
    // What Failed says when the output ALabel was removed while live.
    static QString OutputGoneMessage(const QString &ALabel);
    // Ends the chain and closes the streams; the thread is joined.
    void Stop();
    bool Running() const { return FThread.joinable(); }

    // Builds AGraph here (a graph that does not build raises and changes
    // nothing) and hands it to the chain, which takes it at the next block:
    // the old effect fades out over that block and the new one fades in.
    void SetGraph(const QString &AGraph);
    // The output's loudness, 100 as the live graph gives it (the effect leveled
    // to the input's loudness); heard at the next block.
    void SetVolume(int APercent) { FVolumePercent = APercent; }
    // Whether a start to a named sink plays to the speakers as well, so that
    // one hears what a call hears.
    void SetAlsoToSpeakers(bool AAlso) { FAlsoToSpeakers = AAlso; }
    // Whether the sounds played into a named sink are heard on the speakers
    // too. Before Start, it opens the speakers' stream; while running, it
    // silences or brings back the sounds there, when Start opened it.
    void SetSoundsToSpeakers(bool AHeard) { FSoundsToSpeakers = AHeard; }

    // The sounds mixed into the output after the effect, block by block, the
    // voice going on under them; stopped with the chain. One played while the
    // chain is stopped waits for the next Start.
    TSoundMixer &Sounds() { return FSounds; }

    // The highest sample magnitude (0 to 1) since the last call.
    float TakeInputPeak();
    float TakeOutputPeak();
    // Recording buffer + what the effect holds + playback buffer, in ms.
    int LatencyMs() const { return FLatencyMs.load(); }
    // Blocks carried from the input to the output so far.
    long long Blocks() const { return FBlocks.load(); }
    // How often the output ran out of sound since the start, as the sound
    // server tells it; kept after Stop. From the thread that starts and stops.
    int Dropouts() const;

signals:
    // The chain stopped by itself (the server or a device went away).
    void Failed(const QString &AMessage);

private:
    std::unique_ptr<TPulseRecordStream> FRecord;
    std::unique_ptr<TPulsePlaybackStream> FPlayback;
    std::unique_ptr<TPulsePlaybackStream> FSpeakers; // the same again, to hear oneself
    TByteRing FPlaybackQueue; // what the chain gave and FPlayback has not taken yet
    TByteRing FSpeakersQueue; // the same for FSpeakers
    std::unique_ptr<TQueueTrim> FPlaybackTrim; // keeps FPlaybackQueue from holding a backlog
    std::unique_ptr<TQueueTrim> FSpeakersTrim;
    bool FAlsoToSpeakers = false;
    std::atomic<bool> FSoundsToSpeakers = false;
    TSoundMixer FSounds;
    QString FSinkLabel;
    std::unique_ptr<TLiveFilterGraph> FGraph;
    std::mutex FNextLock;
    std::unique_ptr<TLiveFilterGraph> FNextGraph;
    std::atomic<bool> FStopping = false;
    std::atomic<int> FInputPeak = 0;
    std::atomic<int> FOutputPeak = 0;
    std::atomic<int> FLatencyMs = 0;
    std::atomic<int> FVolumePercent = 100;
    std::atomic<long long> FBlocks = 0;
    int FDropouts = 0; // of the last run, once its streams are closed
    std::thread FThread;

    void CloseStreams();
    void Run();
    void Carry();
    void CheckOutput();
    std::unique_ptr<TPulsePlaybackStream> OpenOutput(TByteRing &AQueue, const QString &ASink, const char *AName);
    static std::unique_ptr<TQueueTrim> MakeTrim(TPulsePlaybackStream &AStream);
    void Play(const TPulsePlaybackStream &AStream, TByteRing &AQueue, TQueueTrim &ATrim,
              const std::vector<int16_t> &ASamples);
    void PlayToSpeakers(const std::vector<int16_t> &AOutput, const std::vector<int16_t> &ASounds);
    std::unique_ptr<TLiveFilterGraph> TakeNextGraph();
    void UpdateLatency(long long AGraphFrames);
};
