/*
 * Lets a later start reach the window that already runs, over a local socket at SocketPath. A
 * sending start splits its files into requests that each fit MaxBytes and sends them one after
 * another, each over its own connection, and waits for the window to close that connection. A
 * sound request instead reads the window's answer until the window closes the socket. The serving
 * window wraps each accepted connection in a TInstanceRequest and passes its files or sound to the
 * handlers that Listen stores before it starts listening.
 */
#include "gui/SingleInstance.h"

#include "gui/InstanceRequest.h"
#include "platform/FileName.h"
#include "platform/LocalListener.h"
#include "platform/LocalSocket.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// A running window answers at once; a dead socket refuses at once.
constexpr int ConnectTimeoutMs = 2000;
constexpr int TransferTimeoutMs = 5000;
// A sound file is decoded before the answer comes.
constexpr int SoundAnswerTimeoutMs = 30000;

// A connection that succeeds means a window serves the socket; a refused or timed-out connect
// means nobody does.
bool Answers(const QString &APath)
{
    Platform::TLocalSocket socket;
    return socket.Connect(Platform::EncodeFileName(APath), ConnectTimeoutMs);
}

// The requests that carry APaths, each within what the window takes at once.
QList<QByteArray> Requests(const QStringList &APaths)
{
    QList<QByteArray> requests;
    QStringList part;
    // The count starts at one byte for the request itself, and each name adds its one-name
    // encoding less that byte.
    qsizetype size = 1;
    for (const QString &path : APaths) {
        const QString name = Platform::AbsoluteFileName(path);
        const qsizetype nameSize = TInstanceRequest::Encode({name}).size() - 1;
        // A part is closed before a name that would push it past MaxBytes, but never while it is
        // empty, so one name too long on its own still goes in a request by itself.
        if (!part.isEmpty() && size + nameSize > TInstanceRequest::MaxBytes) {
            requests << TInstanceRequest::Encode(part);
            part.clear();
            size = 1;
        }
        part << name;
        size += nameSize;
    }
    // With no paths the loop never runs, and one request with an empty list is still sent, which
    // just raises the window.
    return requests << TInstanceRequest::Encode(part);
}

bool Write(Platform::TLocalSocket &ASocket, const QByteArray &ARequest)
{
    return ASocket.Connect(Platform::EncodeFileName(TSingleInstance::SocketPath()), ConnectTimeoutMs)
           && ASocket.Write(ARequest, TransferTimeoutMs);
}

// Everything the window sends until it closes, within the time limit.
QByteArray ReadAnswer(Platform::TLocalSocket &ASocket)
{
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    bool closed = false;
    // The loop stops at the close, at the time limit, or once more than MaxBytes have come, since
    // each read asks for at most MaxBytes + 1 minus what is held.
    while (!closed && clock.elapsed() < SoundAnswerTimeoutMs && answer.size() <= TInstanceRequest::MaxBytes) {
        // Each wait gets only the time still left: after 10000 ms have gone, it waits at most
        // 20000 ms.
        ASocket.WaitForRead(int(SoundAnswerTimeoutMs - clock.elapsed()));
        answer += ASocket.ReadAvailable(TInstanceRequest::MaxBytes + 1 - answer.size(), closed);
    }
    return answer;
}

bool Send(const QByteArray &ARequest)
{
    Platform::TLocalSocket socket;
    // The window closes the connection once it has taken the names.
    return Write(socket, ARequest) && socket.WaitForClose(TransferTimeoutMs);
}

} // namespace

TSingleInstance::TSingleInstance(QObject *AParent)
    : QObject(AParent)
    , FListener(std::make_unique<Platform::TLocalListener>())
{
    // Each request is parented to this object, so it lives no longer than the listener's owner.
    FListener->OnAccepted = [this](int ADescriptor) {
        auto *request = new TInstanceRequest(ADescriptor, this);
        connect(request, &TInstanceRequest::Received, this, [this](const QStringList &APaths) {
            if (FOnFiles)
                FOnFiles(APaths);
        });
        connect(request, &TInstanceRequest::SoundRequested, this,
                [this](const QString &ASound, TInstanceRequest *ARequest) {
                    // With no sound handler the request is still answered, with a refusal, so the
                    // sender does not wait out its timeout.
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
    // Requests are sent in order; at the first one that fails the rest are not sent, though
    // earlier ones have already reached the window.
    const QList<QByteArray> requests = Requests(APaths);
    for (const QByteArray &request : requests)
        if (!Send(request))
            return false;
    return true;
}

TSingleInstance::TSoundAnswer TSingleInstance::RequestSound(const QString &ASound)
{
    Platform::TLocalSocket socket;
    if (!Write(socket, TInstanceRequest::EncodeSound(ASound)))
        return {false, QStringLiteral("Tonara is not running: start it and open Live Voice.")};
    // An empty answer means the sound played; any other text is the window's reason why not.
    if (const std::optional<QString> refusal = TInstanceRequest::DecodeAnswer(ReadAnswer(socket)))
        return {refusal->isEmpty(), *refusal};
    // A window of before sound requests drops them unanswered.
    return {false, QStringLiteral("The running Tonara does not take sounds: end it and start it again.")};
}

bool TSingleInstance::Listen(TFilesHandler AOnFiles, TSoundHandler AOnSound)
{
    // Stored before listening, so a connection accepted at once already finds its handlers.
    FOnFiles = std::move(AOnFiles);
    FOnSound = std::move(AOnSound);
    const QString path = SocketPath();
    const QByteArray name = Platform::EncodeFileName(path);
    const Platform::TLocalListener::TResult result = FListener->Listen(name);
    // Any result but NameTaken is final: success or a failure to set up the socket.
    if (result != Platform::TLocalListener::NameTaken)
        return result == Platform::TLocalListener::Listening;
    // A window that answers owns the name; otherwise it is a killed window's
    // socket that nobody serves.
    if (Answers(path))
        return false;
    ::unlink(name.constData());
    // One retry only after the stale socket file is unlinked; if the name is taken again, this
    // window runs on its own.
    return FListener->Listen(name) == Platform::TLocalListener::Listening;
}
