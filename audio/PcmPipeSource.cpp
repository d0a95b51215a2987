#include "audio/PcmPipeSource.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

constexpr qint64 ReadChunk = 16384;
// The child's error output is only for a message; a flood of it is cut.
constexpr qsizetype ErrorOutputLimit = 16384;

} // namespace

TPcmPipeSource::TPcmPipeSource(qint64 AAheadBytes) : FBuffer(AAheadBytes) {}

TPcmPipeSource::~TPcmPipeSource()
{
    Stop();
}

int TPcmPipeSource::Start(const QStringList &AArguments)
{
    Stop();
    if (int error = FOut.Create())
        return error;
    if (int error = FErr.Create())
        return error;
    Platform::TChildOptions options;
    options.StdOut = FOut.WriteEnd();
    options.StdErr = FErr.WriteEnd();
    FChild = std::make_unique<Platform::TChildProcess>();
    if (int error = FChild->Start(AArguments, options)) {
        FOut.CloseRead();
        FOut.CloseWrite();
        FErr.CloseRead();
        FErr.CloseWrite();
        return error;
    }
    // Only the child writes now, so its end is our end of file.
    FOut.CloseWrite();
    FErr.CloseWrite();
    FOutputEnded = false;
    FStopping = false;
    FThread = std::thread(&TPcmPipeSource::ReadLoop, this, FOut.ReadEnd(), FErr.ReadEnd());
    return 0;
}

void TPcmPipeSource::Stop()
{
    if (!FThread.joinable())
        return;
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FRoom.notify_all();
    // The killed child's ends close, which ends the thread's reads.
    FChild->Kill();
    FThread.join();
    FChild->WaitForEnd(-1);
    FOut.CloseRead();
    FErr.CloseRead();
    FBuffer.Clear();
    std::lock_guard lock(FMutex);
    FErrorOutput.clear();
}

qint64 TPcmPipeSource::Read(char *AData, qint64 AMaxBytes, qint64 AUnit)
{
    const qint64 count = FBuffer.Read(AData, AMaxBytes, AUnit);
    if (count > 0)
        FRoom.notify_all();
    return count;
}

bool TPcmPipeSource::Ended()
{
    // The child is only ever touched on the owner's thread; the reader tells
    // through the flag that everything it wrote has been read.
    return FOutputEnded && FChild && FChild->TryReap();
}

QString TPcmPipeSource::ErrorText() const
{
    std::lock_guard lock(FMutex);
    return QString::fromLocal8Bit(FErrorOutput).trimmed();
}

void TPcmPipeSource::ReadLoop(int AOutFd, int AErrFd)
{
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        bool wantOutput = outOpen;
        if (outOpen) {
            std::unique_lock lock(FMutex);
            // While the buffer is full the child waits on the pipe; the error
            // output is still read, so a failing child is never stuck on it.
            // The reader takes without this lock, so the wait is bounded
            // rather than trusted to be woken.
            if (!errOpen)
                FRoom.wait_for(lock, std::chrono::milliseconds(20),
                               [this] { return FStopping || FBuffer.Room() > 0; });
            if (FStopping)
                break;
            wantOutput = FBuffer.Room() > 0;
        }
        pollfd fds[2] = {{wantOutput ? AOutFd : -1, POLLIN, 0}, {errOpen ? AErrFd : -1, POLLIN, 0}};
        // A bounded wait, so a full buffer is looked at again once drained.
        const int ready = poll(fds, 2, wantOutput || !outOpen ? -1 : 20);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            outOpen = ReadInto(AOutFd, true);
        if (fds[1].revents != 0)
            errOpen = ReadInto(AErrFd, false);
        std::lock_guard lock(FMutex);
        if (FStopping)
            break;
    }
    FOutputEnded = !outOpen;
}

bool TPcmPipeSource::ReadInto(int AFd, bool AIsOutput)
{
    char chunk[ReadChunk];
    // Only this thread adds to the buffer, so the room it finds stays there.
    const qint64 wanted = AIsOutput ? std::min<qint64>(ReadChunk, FBuffer.Room()) : ReadChunk;
    const ssize_t count = read(AFd, chunk, size_t(wanted));
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (count == 0)
        return false;
    if (AIsOutput) {
        FBuffer.Write(chunk, count);
        return true;
    }
    std::lock_guard lock(FMutex);
    if (FErrorOutput.size() < ErrorOutputLimit)
        FErrorOutput.append(chunk, count);
    return true;
}
