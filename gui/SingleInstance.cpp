#include "gui/SingleInstance.h"

#include "gui/InstanceRequest.h"
#include "platform/FileName.h"
#include "platform/LocalListener.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// A running window answers at once; a dead socket refuses at once.
constexpr int ConnectTimeoutMs = 2000;
constexpr int TransferTimeoutMs = 5000;

bool Answers(const QString &APath)
{
    QLocalSocket socket;
    socket.connectToServer(APath);
    return socket.waitForConnected(ConnectTimeoutMs);
}

// The requests that carry APaths, each within what the window takes at once.
QList<QByteArray> Requests(const QStringList &APaths)
{
    QList<QByteArray> requests;
    QStringList part;
    qsizetype size = 1;
    for (const QString &path : APaths) {
        const QString name = Platform::AbsoluteFileName(path);
        const qsizetype nameSize = TInstanceRequest::Encode({name}).size() - 1;
        if (!part.isEmpty() && size + nameSize > TInstanceRequest::MaxBytes) {
            requests << TInstanceRequest::Encode(part);
            part.clear();
            size = 1;
        }
        part << name;
        size += nameSize;
    }
    return requests << TInstanceRequest::Encode(part);
}

bool Send(const QByteArray &ARequest)
{
    QLocalSocket socket;
    socket.connectToServer(TSingleInstance::SocketPath());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(ARequest);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(TransferTimeoutMs))
            return false;
    // The window closes the connection once it has taken the names.
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(TransferTimeoutMs);
}

} // namespace

TSingleInstance::TSingleInstance(QObject *AParent)
    : QObject(AParent)
    , FListener(std::make_unique<Platform::TLocalListener>())
{
    FListener->OnAccepted = [this](int ADescriptor) {
        auto *request = new TInstanceRequest(ADescriptor, this);
        connect(request, &TInstanceRequest::Received, this, [this](const QStringList &APaths) {
            if (FOnFiles)
                FOnFiles(APaths);
        });
    };
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::SocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tonara.instance");
}

bool TSingleInstance::ForwardFiles(const QStringList &APaths)
{
    const QList<QByteArray> requests = Requests(APaths);
    for (const QByteArray &request : requests)
        if (!Send(request))
            return false;
    return true;
}

bool TSingleInstance::Listen(TFilesHandler AOnFiles)
{
    FOnFiles = std::move(AOnFiles);
    const QString path = SocketPath();
    const QByteArray name = Platform::EncodeFileName(path);
    const Platform::TLocalListener::TResult result = FListener->Listen(name);
    if (result != Platform::TLocalListener::NameTaken)
        return result == Platform::TLocalListener::Listening;
    // A window that answers owns the name; otherwise it is a killed window's
    // socket that nobody serves.
    if (Answers(path))
        return false;
    ::unlink(name.constData());
    return FListener->Listen(name) == Platform::TLocalListener::Listening;
}
