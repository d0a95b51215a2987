#include "audio/PulsePlaybackStream.h"

#include "audio/PulseLibrary.h"
#include "audio/SoundServerError.h"

#include <pulse/timeval.h>

namespace {

constexpr const char *Kind = "output device";
// A producer that had less than the server asked for is asked again this
// soon, so what it adds meanwhile is not left waiting for the next request.
constexpr pa_usec_t RetryUs = 2 * PA_USEC_PER_MSEC;

} // namespace

TPulsePlaybackStream::TPulsePlaybackStream(const TPcmFormat &AFormat, const TQueue &AQueue, TPull APull,
                                           const QString &ASink, const char *AName)
    : FFormat(AFormat)
    , FClient(TPulseClient::Shared())
    , FSink(ASink)
    , FPull(std::move(APull))
{
    try {
        Connect(AQueue, AName);
    } catch (...) {
        Close();
        throw;
    }
}

TPulsePlaybackStream::~TPulsePlaybackStream()
{
    Close();
}

void TPulsePlaybackStream::Connect(const TQueue &AQueue, const char *AName)
{
    const TPulseClient::TLock lock(*FClient);
    const pa_sample_spec sampleFormat = {PA_SAMPLE_S16LE, uint32_t(FFormat.SampleRate), uint8_t(FFormat.Channels)};
    FStream = Pulse().StreamNew(FClient->Context(), AName, &sampleFormat, nullptr);
    if (!FStream)
        FClient->Raise(FSink, Kind);
    Pulse().StreamSetStateCallback(FStream, &TPulsePlaybackStream::OnStreamState, this);
    Pulse().StreamSetWriteCallback(FStream, &TPulsePlaybackStream::OnWrite, this);
    Pulse().StreamSetUnderflowCallback(FStream, &TPulsePlaybackStream::OnUnderflow, this);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(AQueue.Bytes);
    attributes.prebuf = uint32_t(AQueue.StartBytes);
    attributes.minreq = uint32_t(AQueue.RequestBytes);
    attributes.fragsize = uint32_t(-1);
    // A named output is one the user chose: the server must not carry the
    // sound somewhere else (the speakers) when it goes.
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (!FSink.isEmpty())
        flags = pa_stream_flags_t(flags | PA_STREAM_DONT_MOVE);
    const QByteArray sink = FSink.toUtf8();
    if (Pulse().StreamConnectPlayback(FStream, FSink.isEmpty() ? nullptr : sink.constData(), &attributes, flags, nullptr,
                                   nullptr)
        < 0)
        FClient->Raise(FSink, Kind);
    FClient->WaitUntilReady(FStream, FSink, Kind);
}

// Under the lock: no callback runs while the stream goes, and whatever it
// still held is dropped with it.
void TPulsePlaybackStream::Close()
{
    {
        const TPulseClient::TLock lock(*FClient);
        if (FDrain) {
            Pulse().OperationCancel(FDrain);
            Pulse().OperationUnref(FDrain);
            FDrain = nullptr;
        }
        FClient->FreeTimer(FRetry);
        TPulseClient::CloseStream(FStream);
    }
    FClient.reset();
}

qint64 TPulsePlaybackStream::HeardBytes()
{
    const TPulseClient::TLock lock(*FClient);
    pa_usec_t time = 0;
    if (Pulse().StreamGetTime(FStream, &time) < 0)
        return 0;
    const qint64 frames = qint64(time * pa_usec_t(FFormat.SampleRate) / PA_USEC_PER_SEC);
    return qMin(FWrittenBytes, frames * FFormat.BytesPerFrame());
}

quint64 TPulsePlaybackStream::LatencyUs()
{
    const TPulseClient::TLock lock(*FClient);
    pa_usec_t latency = 0;
    int negative = 0;
    if (Pulse().StreamGetLatency(FStream, &latency, &negative) < 0 || negative)
        return 0;
    return latency;
}

qint64 TPulsePlaybackStream::ServerQueueBytes()
{
    const TPulseClient::TLock lock(*FClient);
    const pa_buffer_attr *attributes = Pulse().StreamGetBufferAttr(FStream);
    return attributes ? qint64(attributes->tlength) : 0;
}

QString TPulsePlaybackStream::Failure()
{
    const TPulseClient::TLock lock(*FClient);
    return FFailure;
}

bool TPulsePlaybackStream::OutputGone()
{
    const TPulseClient::TLock lock(*FClient);
    return FFailureCode == PA_ERR_KILLED;
}

// On the event thread, or with its lock held: the first reason stays.
void TPulsePlaybackStream::Fail()
{
    if (!FFailure.isEmpty())
        return;
    FFailure = FClient->StreamError();
    FFailureCode = Pulse().ContextErrno(FClient->Context());
}

void TPulsePlaybackStream::OnStreamState(pa_stream *AStream, void *ASelf)
{
    auto *self = static_cast<TPulsePlaybackStream *>(ASelf);
    if (!PA_STREAM_IS_GOOD(Pulse().StreamGetState(AStream)))
        self->Fail();
    self->FClient->Signal();
}

// On the event thread: gives the server up to ABytes of what the producer has.
void TPulsePlaybackStream::Fill(size_t ABytes)
{
    if (FDrain || !FFailure.isEmpty())
        return;
    void *buffer = nullptr;
    size_t room = ABytes;
    if (room == 0 || Pulse().StreamBeginWrite(FStream, &buffer, &room) < 0 || !buffer) {
        Fail();
        return;
    }
    room = qMin(room, ABytes);
    room -= room % size_t(FFormat.BytesPerFrame());
    const int dry = FUnderflows;
    const qint64 given = FPull(static_cast<char *>(buffer), qint64(room), dry != FDryBefore);
    FDryBefore = dry;
    if (given == EndOfSound) {
        Pulse().StreamCancelWrite(FStream);
        FDrain = Pulse().StreamDrain(FStream, &TPulsePlaybackStream::OnDrained, this);
        if (!FDrain)
            Fail();
        return;
    }
    if (given > 0) {
        if (Pulse().StreamWrite(FStream, buffer, size_t(given), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            Fail();
            return;
        }
        FWrittenBytes += given;
    } else {
        Pulse().StreamCancelWrite(FStream);
    }
    if (size_t(given) < room)
        RetrySoon();
}

// On the event thread: asks the producer again shortly for what the server still wants.
void TPulsePlaybackStream::RetrySoon()
{
    if (FRetry) {
        Pulse().ContextRttimeRestart(FClient->Context(), FRetry, Pulse().RtclockNow() + RetryUs);
        return;
    }
    FRetry = Pulse().ContextRttimeNew(
        FClient->Context(), Pulse().RtclockNow() + RetryUs,
        [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *ASelf) {
            auto *self = static_cast<TPulsePlaybackStream *>(ASelf);
            const size_t wanted = Pulse().StreamWritableSize(self->FStream);
            if (wanted != size_t(-1) && wanted > 0)
                self->Fill(wanted);
        },
        this);
}

void TPulsePlaybackStream::OnWrite(pa_stream *, size_t ABytes, void *ASelf)
{
    static_cast<TPulsePlaybackStream *>(ASelf)->Fill(ABytes);
}

// Running out once the end is on its way is the end, not a dropout.
void TPulsePlaybackStream::OnUnderflow(pa_stream *, void *ASelf)
{
    auto *self = static_cast<TPulsePlaybackStream *>(ASelf);
    if (!self->FDrain)
        ++self->FUnderflows;
}

void TPulsePlaybackStream::OnDrained(pa_stream *, int ASuccess, void *ASelf)
{
    auto *self = static_cast<TPulsePlaybackStream *>(ASelf);
    if (!ASuccess)
        self->Fail();
    self->FDrained = true;
}
