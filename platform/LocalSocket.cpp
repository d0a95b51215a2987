/*
 * Wraps one Unix domain socket connection and bounds each wait with a deadline. Connect makes a
 * blocking socket so that connect itself can wait, limited by the send timeout, and then passes it
 * to SetNonBlocking. Write, ReadAvailable and WaitForClose retry on EINTR and, on EAGAIN, poll
 * through WaitFor for whatever time is left. Close, which the destructor and Connect also call,
 * leaves FSocket at -1, and every call checks for that.
 */
#include "platform/LocalSocket.h"

#include "platform/Pipe.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

TLocalSocket::TLocalSocket(int ADescriptor)
    : FSocket(ADescriptor)
{
    if (FSocket >= 0)
        SetNonBlocking(FSocket);
}

TLocalSocket::~TLocalSocket()
{
    Close();
}

void TLocalSocket::Close()
{
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
}

bool TLocalSocket::Connect(const QByteArray &APath, int ATimeoutMs)
{
    // Closing first means a failed Connect leaves no connection open, not the old one.
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (APath.isEmpty() || size_t(APath.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, APath.constData(), size_t(APath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A blocking connect waits only while the listener's queue is full, and no
    // longer than the send time limit.
    const timeval limit{ATimeoutMs / 1000, (ATimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    FSocket = fd;
    SetNonBlocking(FSocket);
    return true;
}

bool TLocalSocket::Write(const QByteArray &AData, int ATimeoutMs)
{
    const QDeadlineTimer deadline(ATimeoutMs);
    qsizetype written = 0;
    while (FSocket >= 0 && written < AData.size()) {
        // MSG_NOSIGNAL makes a vanished peer give EPIPE instead of SIGPIPE, so Write returns
        // false.
        const ssize_t sent = ::send(FSocket, AData.constData() + written, size_t(AData.size() - written), MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // One deadline covers all partial sends; with ATimeoutMs 0 the first EAGAIN gives false.
        const int left = int(deadline.remainingTime());
        if (left <= 0 || !WaitFor(POLLOUT, left))
            return false;
    }
    return FSocket >= 0;
}

QByteArray TLocalSocket::ReadAvailable(qsizetype AMaxBytes, bool &AClosed)
{
    AClosed = FSocket < 0;
    QByteArray data;
    char buffer[16384];
    while (!AClosed && data.size() < AMaxBytes) {
        // Each recv is capped by the buffer and the bytes still allowed, e.g. AMaxBytes 20000
        // reads 16384, then 3616.
        const ssize_t got = ::recv(FSocket, buffer, size_t(qMin<qsizetype>(sizeof buffer, AMaxBytes - data.size())), 0);
        // A return of 0 (end of stream) or any other error counts as closed.
        if (got > 0)
            data.append(buffer, got);
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            AClosed = true;
    }
    return data;
}

bool TLocalSocket::WaitForRead(int ATimeoutMs) const
{
    return WaitFor(POLLIN, ATimeoutMs);
}

bool TLocalSocket::WaitForClose(int ATimeoutMs)
{
    const QDeadlineTimer deadline(ATimeoutMs);
    for (;;) {
        bool closed = false;
        // Unread data would keep POLLIN set and make the poll return at once, so it is drained
        // each round.
        ReadAvailable(1 << 16, closed);
        if (closed)
            return true;
        const int left = int(deadline.remainingTime());
        if (left <= 0 || !WaitFor(POLLIN, left))
            return false;
    }
}

bool TLocalSocket::WaitFor(short AEvents, int ATimeoutMs) const
{
    if (FSocket < 0)
        return false;
    const QDeadlineTimer deadline(ATimeoutMs);
    for (;;) {
        pollfd fd{FSocket, AEvents, 0};
        // Polling with only the remaining time keeps an EINTR retry from restarting the whole
        // wait.
        const int ready = ::poll(&fd, 1, int(deadline.remainingTime()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

} // namespace Platform
