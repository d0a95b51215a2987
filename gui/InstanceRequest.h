#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace Platform {
class TLocalSocket;
}

// One later start's connection to the window: gathers its request and emits
// Received once the list's end has come. A request is file names, each ended by
// a zero byte, an empty name ending the list; or, starting with RequestMark
// (which no absolute name starts with), a typed one: its type and argument,
// each ended by a zero byte, then RequestMark again. A window of before typed
// requests never sees a list's end in one and drops it; this one answers it
// (AnswerMark: taken, RefusalMark and why: not). A request larger than
// MaxBytes, or not whole within TimeLimitMs of connecting, is dropped. Deletes
// itself when done.
class TInstanceRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxBytes = 1 << 20;
    static constexpr int TimeLimitMs = 3000;

    // Takes ADescriptor, a connected local socket.
    TInstanceRequest(int ADescriptor, QObject *AParent);
    ~TInstanceRequest() override;

    // File-system bytes to the names of a request, and back.
    static QByteArray Encode(const QStringList &APaths);
    static QStringList Decode(const QByteArray &ARequest);

    // A request to play ASound: a slot's number as given, else a file made absolute.
    static QByteArray EncodeSound(const QString &ASound);
    static bool IsSlotNumber(const QString &ASound);
    // The answer to a typed request: empty ARefusal when it was taken.
    static QByteArray EncodeAnswer(const QString &ARefusal);
    // The refusal an answer carries, empty when taken; nothing for what is no answer.
    static std::optional<QString> DecodeAnswer(const QByteArray &AAnswer);

    // Answers the typed request this connection brought, then closes it.
    void Answer(const QString &ARefusal);

signals:
    void Received(const QStringList &APaths);
    // Wants an Answer before control returns to the event loop.
    void SoundRequested(const QString &ASound, TInstanceRequest *ARequest);

private:
    void Read();
    void ReadList();
    void ReadTyped();
    void Finish();

    std::unique_ptr<Platform::TLocalSocket> FSocket;
    QSocketNotifier *FWatch;
    QTimer *FTimeLimit;
    QByteArray FData;
    bool FAnswering = false; // a typed request is whole: what comes after it is dropped
};
