#include "gui/SingleInstance.h"

#include "gui/InstanceRequest.h"
#include "platform/FileName.h"
#include "platform/LocalListener.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// A running window answers at once; a dead socket refuses at once.
constexpr int ConnectTimeoutMs = 2000;
constexpr int TransferTimeoutMs = 5000;
// A sound file is decoded before the answer comes.
constexpr int SoundAnswerTimeoutMs = 30000;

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

bool Write(QLocalSocket &ASocket, const QByteArray &ARequest)
{
    ASocket.connectToServer(TSingleInstance::SocketPath());
    if (!ASocket.waitForConnected(ConnectTimeoutMs))
        return false;
    ASocket.write(ARequest);
    while (ASocket.bytesToWrite() > 0)
        if (!ASocket.waitForBytesWritten(TransferTimeoutMs))
            return false;
    return true;
}

// Everything the window sends until it closes, within the time limit.
QByteArray ReadAnswer(QLocalSocket &ASocket)
{
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (ASocket.state() == QLocalSocket::ConnectedState && clock.elapsed() < SoundAnswerTimeoutMs
           && answer.size() <= TInstanceRequest::MaxBytes) {
        ASocket.waitForReadyRead(int(SoundAnswerTimeoutMs - clock.elapsed()));
        answer += ASocket.readAll();
    }
    return answer + ASocket.readAll();
}

bool Send(const QByteArray &ARequest)
{
    QLocalSocket socket;
    if (!Write(socket, ARequest))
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
        connect(request, &TInstanceRequest::SoundRequested, this,
                [this](const QString &ASound, TInstanceRequest *ARequest) {
                    ARequest->Answer(FOnSound ? FOnSound(ASound)
                                              : QStringLiteral("The running Tonara does not play sounds."));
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

TSingleInstance::TSoundAnswer TSingleInstance::RequestSound(const QString &ASound)
{
    QLocalSocket socket;
    if (!Write(socket, TInstanceRequest::EncodeSound(ASound)))
        return {false, QStringLiteral("Tonara is not running: start it and open Live Voice.")};
    if (const std::optional<QString> refusal = TInstanceRequest::DecodeAnswer(ReadAnswer(socket)))
        return {refusal->isEmpty(), *refusal};
    // A window of before sound requests drops them unanswered.
    return {false, QStringLiteral("The running Tonara does not take sounds: end it and start it again.")};
}

bool TSingleInstance::Listen(TFilesHandler AOnFiles, TSoundHandler AOnSound)
{
    FOnFiles = std::move(AOnFiles);
    FOnSound = std::move(AOnSound);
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
