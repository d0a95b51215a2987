#include "audio/LiveVoice.h"

#include "audio/LiveFilterGraph.h"
#include "audio/PulsePlaybackStream.h"
#include "audio/PulseRecordStream.h"
#include "audio/QueueTrim.h"
#include "audio/SoundServerError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int Channels = TLiveFilterGraph::Channels;
constexpr int FrameBytes = Channels * int(sizeof(int16_t));
// A block over which the old effect fades out and the new one in: no click.
constexpr int FadeFrames = TLiveVoice::BlockFrames;
// What waits for an output beyond the server's own buffer is shed at once
// above this; below it, once it stays there (TQueueTrim).
constexpr int QueueMostMs = 100;

constexpr TPcmFormat Format = {TLiveFilterGraph::SampleRate, Channels};
// Room between the chain and the server's thread: more than is ever kept
// before the shedding above begins.
constexpr int HandOverMs = 500;
// The sounds are decoded to the format the mixer is made with.
static_assert(Format.SampleRate == TPcmFormat{}.SampleRate && Format.Channels == TPcmFormat{}.Channels);

int PeakOf(const int16_t *ASamples, size_t ACount)
{
    int peak = 0;
    for (size_t i = 0; i < ACount; ++i)
        peak = std::max(peak, std::abs(int(ASamples[i])));
    return peak;
}

void RaiseTo(std::atomic<int> &APeak, int AValue)
{
    int old = APeak.load();
    while (AValue > old && !APeak.compare_exchange_weak(old, AValue)) {
    }
}

// Scales the samples as frames AFirst... of a fade FadeFrames long, in or out.
void Ramp(std::vector<int16_t> &ASamples, int AFirst, bool ARising)
{
    const size_t frames = ASamples.size() / Channels;
    for (size_t i = 0; i < frames && int(i) + AFirst < FadeFrames; ++i) {
        const float step = float(int(i) + AFirst) / FadeFrames;
        const float gain = ARising ? step : 1 - step;
        for (int c = 0; c < Channels; ++c)
            ASamples[i * Channels + c] = int16_t(std::lround(ASamples[i * Channels + c] * gain));
    }
}

// Scales every sample by APercent / 100, clipped to the sample's range.
void Amplify(std::vector<int16_t> &ASamples, int APercent)
{
    if (APercent == 100)
        return;
    for (int16_t &sample : ASamples)
        sample = int16_t(std::clamp<long>(std::lround(sample * (APercent / 100.0)), INT16_MIN, INT16_MAX));
}

} // namespace

TLiveVoice::TLiveVoice(QObject *AParent)
    : QObject(AParent)
    , FPlaybackQueue(Format.BytesForMs(HandOverMs))
    , FSpeakersQueue(Format.BytesForMs(HandOverMs))
{}

TLiveVoice::~TLiveVoice()
{
    Stop();
}

void TLiveVoice::Start(const QString &ASource, const QString &ASink, const QString &AGraph, const QString &ASinkLabel)
{
    Stop();
    FDropouts = 0;
    FSinkLabel = ASinkLabel.isEmpty() ? ASink : ASinkLabel;
    FGraph = std::make_unique<TLiveFilterGraph>(AGraph);
    try {
        // Recording hands over every block at once.
        FRecord = std::make_unique<TPulseRecordStream>(ASource, TLiveFilterGraph::SampleRate,
                                                       uint32_t(BlockFrames * FrameBytes));
        FPlayback = OpenOutput(FPlaybackQueue, ASink, "Live voice");
        if ((FAlsoToSpeakers || FSoundsToSpeakers) && !ASink.isEmpty())
            FSpeakers = OpenOutput(FSpeakersQueue, QString(), "Live voice heard");
    } catch (...) {
        CloseStreams();
        throw;
    }
    FPlaybackTrim = MakeTrim(*FPlayback);
    FSpeakersTrim = FSpeakers ? MakeTrim(*FSpeakers) : nullptr;
    FStopping = false;
    FBlocks = 0;
    FThread = std::thread([this] { Run(); });
}

void TLiveVoice::Stop()
{
    FStopping = true;
    if (FRecord)
        FRecord->Interrupt();
    if (FThread.joinable())
        FThread.join();
    CloseStreams();
    FSounds.StopAll();
    FGraph.reset();
    const std::lock_guard lock(FNextLock);
    FNextGraph.reset();
}

void TLiveVoice::CloseStreams()
{
    if (FPlayback)
        FDropouts = FPlayback->Underflows();
    FRecord.reset();
    FPlayback.reset();
    FSpeakers.reset();
    FPlaybackQueue.Clear();
    FSpeakersQueue.Clear();
}

std::unique_ptr<TPulsePlaybackStream> TLiveVoice::OpenOutput(TByteRing &AQueue, const QString &ASink,
                                                             const char *AName)
{
    // A short queue, asked for block by block: what is queued is heard that much later.
    const qint64 queue = Format.BytesForMs(PlaybackBufferMs);
    const TPulsePlaybackStream::TQueue attributes{queue, queue, BlockFrames * FrameBytes};
    return std::make_unique<TPulsePlaybackStream>(
        Format, attributes, [&AQueue](char *AData, qint64 ABytes, bool) { return AQueue.Read(AData, ABytes, FrameBytes); },
        ASink, AName);
}

std::unique_ptr<TQueueTrim> TLiveVoice::MakeTrim(TPulsePlaybackStream &AStream)
{
    return std::make_unique<TQueueTrim>(Channels, BlockFrames * FrameBytes, AStream.ServerQueueBytes(),
                                        Format.BytesForMs(QueueMostMs));
}

void TLiveVoice::SetGraph(const QString &AGraph)
{
    auto graph = std::make_unique<TLiveFilterGraph>(AGraph);
    const std::lock_guard lock(FNextLock);
    FNextGraph = std::move(graph);
}

std::unique_ptr<TLiveFilterGraph> TLiveVoice::TakeNextGraph()
{
    const std::lock_guard lock(FNextLock);
    return std::move(FNextGraph);
}

int TLiveVoice::Dropouts() const
{
    return FPlayback ? FPlayback->Underflows() : FDropouts;
}

float TLiveVoice::TakeInputPeak()
{
    return float(FInputPeak.exchange(0)) / 32768;
}

float TLiveVoice::TakeOutputPeak()
{
    return float(FOutputPeak.exchange(0)) / 32768;
}

void TLiveVoice::Run()
{
    try {
        Carry();
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        QMetaObject::invokeMethod(
            this, [this, message] { emit Failed(message); }, Qt::QueuedConnection);
    }
}

// The chain's loop: read a block, run it through the effect, play what comes out.
void TLiveVoice::Carry()
{
    std::vector<int16_t> input(size_t(BlockFrames) * Channels);
    std::vector<int16_t> output;
    std::vector<int16_t> sounds;
    long long pushed = 0;
    long long pulled = 0;
    int fadedIn = FadeFrames;
    while (!FStopping.load()) {
        QString failure;
        if (!FRecord->Read(input.data(), input.size() * sizeof(int16_t), failure)) {
            if (FStopping.load())
                return;
            throw ESoundServerError(QStringLiteral("The sound server stopped the input (%1): live voice stopped.")
                                        .arg(failure)
                                        .toStdString());
        }
        RaiseTo(FInputPeak, PeakOf(input.data(), input.size()));
        std::unique_ptr<TLiveFilterGraph> next = TakeNextGraph();
        output.clear();
        FGraph->Push(input.data(), BlockFrames);
        FGraph->Pull(output);
        pushed += BlockFrames;
        pulled += long(output.size()) / Channels;
        if (next) {
            Ramp(output, 0, false);
            FGraph = std::move(next);
            pushed = pulled = 0;
            fadedIn = 0;
        } else if (fadedIn < FadeFrames) {
            Ramp(output, fadedIn, true);
            fadedIn += int(output.size()) / Channels;
        }
        Amplify(output, FVolumePercent.load());
        // The sounds keep the output's pace: they start and end between two
        // of its samples, and the voice goes on under them.
        sounds.assign(output.size(), 0);
        FSounds.MixInto(sounds.data(), int(output.size()) / Channels);
        TSoundMixer::AddClipped(output.data(), sounds.data(), output.size());
        RaiseTo(FOutputPeak, PeakOf(output.data(), output.size()));
        UpdateLatency(pushed - pulled);
        Play(*FPlayback, FPlaybackQueue, *FPlaybackTrim, output);
        if (FSpeakers)
            PlayToSpeakers(output, sounds);
        CheckOutput();
        ++FBlocks;
    }
}

// The server holds no more than its buffer of a stream; what waits beyond
// that is in AQueue, and only AQueue can grow.
void TLiveVoice::Play(const TPulsePlaybackStream &AStream, TByteRing &AQueue, TQueueTrim &ATrim,
                      const std::vector<int16_t> &ASamples)
{
    const std::vector<int16_t> &samples = ATrim.Next(ASamples, AQueue.Size(), AStream.Underflows());
    AQueue.Write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size() * sizeof(int16_t)));
}

// What is heard follows the server's default output wherever it goes: the
// whole output when it is mirrored, else the sounds alone (silence between
// them keeps the stream's pace), else nothing.
void TLiveVoice::PlayToSpeakers(const std::vector<int16_t> &AOutput, const std::vector<int16_t> &ASounds)
{
    if (FAlsoToSpeakers)
        Play(*FSpeakers, FSpeakersQueue, *FSpeakersTrim, AOutput);
    else if (FSoundsToSpeakers)
        Play(*FSpeakers, FSpeakersQueue, *FSpeakersTrim, ASounds);
}

QString TLiveVoice::OutputGoneMessage(const QString &ALabel)
{
    return QStringLiteral("The output \"%1\" was removed: live voice stopped.").arg(ALabel);
}

// Raises once the output stream broke.
void TLiveVoice::CheckOutput()
{
    const QString failure = FPlayback->Failure();
    if (failure.isEmpty())
        return;
    if (FPlayback->OutputGone())
        throw ESoundServerError(OutputGoneMessage(FSinkLabel).toStdString());
    throw ESoundServerError(
        QStringLiteral("The sound server stopped the output (%1): live voice stopped.").arg(failure).toStdString());
}

void TLiveVoice::UpdateLatency(long long AGraphFrames)
{
    const quint64 buffers = FRecord->LatencyUs() + FPlayback->LatencyUs()
                            + quint64(Format.MsForBytes(FPlaybackQueue.Size())) * 1000;
    FLatencyMs = int(buffers / 1000 + std::max(0LL, AGraphFrames) * 1000 / TLiveFilterGraph::SampleRate);
}
