#include "platform/LocalListener.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

// How long accept rests when the process or the system has no descriptor left.
constexpr int DescriptorRetryMs = 250;
constexpr int Backlog = 128;

bool OutOfDescriptors(int AError)
{
    return AError == EMFILE || AError == ENFILE || AError == ENOBUFS || AError == ENOMEM;
}

} // namespace

TLocalListener::TLocalListener()
    : FRetry(std::make_unique<QTimer>())
{
    FRetry->setSingleShot(true);
    FRetry->setInterval(DescriptorRetryMs);
    QObject::connect(FRetry.get(), &QTimer::timeout, [this] { FNotifier->setEnabled(true); });
}

TLocalListener::~TLocalListener()
{
    FNotifier.reset();
    if (FSocket < 0)
        return;
    ::close(FSocket);
    struct stat status = {};
    if (::lstat(FPath.constData(), &status) == 0 && status.st_ino == FInode)
        ::unlink(FPath.constData());
}

TLocalListener::TResult TLocalListener::Listen(const QByteArray &APath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (APath.isEmpty() || size_t(APath.size()) >= sizeof address.sun_path)
        return Failed;
    std::memcpy(address.sun_path, APath.constData(), size_t(APath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Failed;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EADDRINUSE ? NameTaken : Failed;
    }
    // No one can connect before listen, so the file is the user's alone from the start.
    struct stat status = {};
    if (::chmod(APath.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(APath.constData(), &status) != 0
        || ::listen(fd, Backlog) != 0) {
        ::close(fd);
        ::unlink(APath.constData());
        return Failed;
    }
    FSocket = fd;
    FPath = APath;
    FInode = status.st_ino;
    FNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { AcceptWaiting(); });
    return Listening;
}

void TLocalListener::AcceptWaiting()
{
    for (;;) {
        const int connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) {
            if (OnAccepted)
                OnAccepted(connection);
            else
                ::close(connection);
            continue;
        }
        // The waiting connections stay queued; accept resumes once a descriptor may be free.
        if (OutOfDescriptors(errno)) {
            FNotifier->setEnabled(false);
            FRetry->start();
        }
        return; // EAGAIN (none left) or a connection that went away meanwhile
    }
}

} // namespace Platform
