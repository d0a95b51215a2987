#include "gui/InstanceRequest.h"

#include "platform/FileName.h"

#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace {

constexpr char NameEnd = '\0';
const QByteArray ListEnd("\0\0", 2);

} // namespace

TInstanceRequest::TInstanceRequest(int ADescriptor, QObject *AParent)
    : QObject(AParent)
    , FSocket(new QLocalSocket(this))
    , FTimeLimit(new QTimer(this))
{
    FTimeLimit->setSingleShot(true);
    connect(FTimeLimit, &QTimer::timeout, this, &TInstanceRequest::Finish);
    connect(FSocket, &QLocalSocket::readyRead, this, &TInstanceRequest::Read);
    connect(FSocket, &QLocalSocket::disconnected, this, &TInstanceRequest::Finish);
    if (!FSocket->setSocketDescriptor(ADescriptor)) {
        ::close(ADescriptor);
        Finish();
        return;
    }
    // Not read here: the request may be whole already, and Received would come
    // before anyone could connect to it. The socket's watch reports it next.
    FTimeLimit->start(TInstanceRequest::TimeLimitMs);
}

QByteArray TInstanceRequest::Encode(const QStringList &APaths)
{
    QByteArray data;
    for (const QString &path : APaths)
        data += Platform::EncodeFileName(path) + NameEnd;
    return data + NameEnd;
}

QStringList TInstanceRequest::Decode(const QByteArray &ARequest)
{
    QStringList paths;
    for (const QByteArray &name : ARequest.split(NameEnd))
        if (!name.isEmpty())
            paths << Platform::DecodeFileName(name);
    return paths;
}

void TInstanceRequest::Read()
{
    // Appended, never copied whole: a sender that streams without end costs
    // only what it sends, up to the limit.
    const qint64 room = MaxBytes - FData.size();
    if (FSocket->bytesAvailable() > room) {
        Finish();
        return;
    }
    FData += FSocket->readAll();
    if (!FData.endsWith(ListEnd) && FData != QByteArray(1, NameEnd))
        return;
    FTimeLimit->stop();
    const QStringList paths = Decode(FData);
    Finish(); // tells the sender it can end
    emit Received(paths);
}

void TInstanceRequest::Finish()
{
    FTimeLimit->stop();
    FSocket->disconnect(this);
    FSocket->abort();
    deleteLater();
}
