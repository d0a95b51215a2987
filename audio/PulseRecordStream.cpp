/*
 * Records 16-bit samples from a sound-server source into a byte buffer that another thread drains.
 * OnRead copies each fragment in under FLock, cuts the buffer back to FMostBufferedBytes from the
 * oldest end, and wakes waiters on FArrived. Read blocks on that signal, takes its bytes, then
 * lets DropLastingBacklog cut a backlog that has lasted too long. A stream failure is stored once
 * in FFailure and wakes readers, as Interrupt does. The client's lock guards the pa_stream and
 * FLock guards the buffer; LatencyUs takes them one after the other, not nested.
 */
#include "audio/PulseRecordStream.h"

#include "audio/PulseLibrary.h"
#include "audio/SoundServerError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char *Kind = "input device";
// A backlog that has not once gone below a fragment for this long is sound
// that comes late for good (a late start, a stall of the machine): its oldest
// part goes. A short burst the reader catches up with is kept whole.
constexpr auto BacklogWindow = std::chrono::milliseconds(500);

} // namespace

TPulseRecordStream::TPulseRecordStream(const QString &ASource, int ARate, uint32_t AFragmentBytes, int AChannels,
                                       int AMostBufferedMs, const char *AName)
    : FClient(TPulseClient::Shared())
    , FSource(ASource)
    , FRate(ARate)
    , FChannels(AChannels)
    , FMostBufferedBytes(size_t(AMostBufferedMs) * size_t(ARate) / 1000 * size_t(AChannels) * sizeof(int16_t))
    , FFragmentBytes(AFragmentBytes)
{
    // A throwing constructor runs no destructor, so a stream already made before the failure is
    // closed here.
    try {
        Connect(AFragmentBytes, AName);
    } catch (...) {
        Close();
        throw;
    }
}

TPulseRecordStream::~TPulseRecordStream()
{
    Close();
}

void TPulseRecordStream::Connect(uint32_t AFragmentBytes, const char *AName)
{
    const TPulseClient::TLock lock(*FClient);
    const pa_sample_spec sampleFormat = {PA_SAMPLE_S16LE, uint32_t(FRate), uint8_t(FChannels)};
    FStream = Pulse().StreamNew(FClient->Context(), AName, &sampleFormat, nullptr);
    if (!FStream)
        FClient->Raise(FSource, Kind);
    Pulse().StreamSetStateCallback(FStream, &TPulseRecordStream::OnStreamState, this);
    Pulse().StreamSetReadCallback(FStream, &TPulseRecordStream::OnRead, this);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    // Only the fragment size is asked for; -1 leaves every other value to the server.
    attributes.fragsize = AFragmentBytes;
    const QByteArray device = FSource.toUtf8();
    const auto flags =
        pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (Pulse().StreamConnectRecord(FStream, FSource.isEmpty() ? nullptr : device.constData(), &attributes, flags) < 0)
        FClient->Raise(FSource, Kind);
    FClient->WaitUntilReady(FStream, FSource, Kind);
}

// Under the lock: no callback runs while the stream goes.
void TPulseRecordStream::Close()
{
    {
        const TPulseClient::TLock lock(*FClient);
        TPulseClient::CloseStream(FStream);
    }
    FClient.reset();
}

bool TPulseRecordStream::Read(void *AData, size_t ABytes, QString &AError)
{
    std::unique_lock lock(FLock);
    // A failure or an interrupt ends the wait even when enough bytes are buffered; what is left
    // can still be taken with TakeAll.
    FArrived.wait(lock, [&] { return FInterrupted || !FFailure.isEmpty() || FBuffer.size() >= ABytes; });
    if (FInterrupted || !FFailure.isEmpty()) {
        // After Interrupt without a failure, AError is set empty.
        AError = FFailure;
        return false;
    }
    std::memcpy(AData, FBuffer.data(), ABytes);
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + std::ptrdiff_t(ABytes));
    DropLastingBacklog();
    return true;
}

// With FLock held, after a read.
void TPulseRecordStream::DropLastingBacklog()
{
    // FLeastLeft is the smallest the buffer stayed after any read in the current window.
    FLeastLeft = std::min(FLeastLeft, FBuffer.size());
    const auto now = std::chrono::steady_clock::now();
    if (now - FWindowStart < BacklogWindow)
        return;
    const size_t frameBytes = size_t(FChannels) * sizeof(int16_t);
    if (FLeastLeft > FFragmentBytes) {
        // Drops all but about a fragment, in whole frames: 10000 left, 4096-byte fragments, 4-byte
        // stereo frames give 5904 bytes dropped.
        const size_t late = (FLeastLeft - FFragmentBytes) / frameBytes * frameBytes;
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + std::ptrdiff_t(late));
    }
    // A new window starts, so the next one measures only what it sees.
    FLeastLeft = SIZE_MAX;
    FWindowStart = now;
}

bool TPulseRecordStream::TakeAll(QByteArray &AData, QString &AError)
{
    const std::lock_guard lock(FLock);
    AData.append(reinterpret_cast<const char *>(FBuffer.data()), qsizetype(FBuffer.size()));
    FBuffer.clear();
    AError = FFailure;
    return FFailure.isEmpty();
}

void TPulseRecordStream::Interrupt()
{
    const std::lock_guard lock(FLock);
    FInterrupted = true;
    FArrived.notify_all();
}

uint64_t TPulseRecordStream::LatencyUs()
{
    pa_usec_t server = 0;
    {
        const TPulseClient::TLock lock(*FClient);
        int negative = 0;
        if (Pulse().StreamGetLatency(FStream, &server, &negative) < 0 || negative)
            server = 0;
    }
    const std::lock_guard lock(FLock);
    // Buffered bytes become time at rate times frame size: 9600 bytes at 48000 Hz stereo add 50000
    // µs.
    return server + uint64_t(FBuffer.size()) * 1000000 / (uint64_t(FRate) * uint64_t(FChannels) * sizeof(int16_t));
}

void TPulseRecordStream::Fail(const QString &AMessage)
{
    const std::lock_guard lock(FLock);
    // Only the first reason is kept; waiters are woken regardless.
    if (FFailure.isEmpty())
        FFailure = AMessage;
    FArrived.notify_all();
}

void TPulseRecordStream::OnStreamState(pa_stream *AStream, void *ASelf)
{
    auto *self = static_cast<TPulseRecordStream *>(ASelf);
    if (!PA_STREAM_IS_GOOD(Pulse().StreamGetState(AStream)))
        self->Fail(self->FClient->StreamError());
    self->FClient->Signal();
}

// Every fragment is copied and given back at once (a hole in the stream as silence).
void TPulseRecordStream::OnRead(pa_stream *AStream, size_t, void *ASelf)
{
    auto *self = static_cast<TPulseRecordStream *>(ASelf);
    const void *data = nullptr;
    size_t length = 0;
    // Loops until nothing is readable; a null pointer with a nonzero length is a hole.
    while (Pulse().StreamReadableSize(AStream) > 0 && Pulse().StreamPeek(AStream, &data, &length) == 0 && length > 0) {
        {
            const std::lock_guard lock(self->FLock);
            std::vector<uint8_t> &buffer = self->FBuffer;
            const auto *bytes = static_cast<const uint8_t *>(data);
            if (data)
                buffer.insert(buffer.end(), bytes, bytes + length);
            else
                buffer.insert(buffer.end(), length, 0);
            const size_t most = self->FMostBufferedBytes;
            // Keeps only the newest `most` bytes.
            if (buffer.size() > most)
                buffer.erase(buffer.begin(), buffer.end() - std::ptrdiff_t(most));
            self->FArrived.notify_all();
        }
        // Dropping each fragment right after copying it means no server memory stays held between
        // reads.
        Pulse().StreamDrop(AStream);
    }
}
