#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QLocalSocket;
class QTimer;

// One later start's connection to the window: gathers its request (file names,
// each ended by a zero byte, an empty name ending the list) and emits Received
// once the list's end has come. A request larger than MaxBytes, or not whole
// within TimeLimitMs of connecting, is dropped. Deletes itself when done.
class TInstanceRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxBytes = 1 << 20;
    static constexpr int TimeLimitMs = 3000;

    // Takes ADescriptor, a connected local socket.
    TInstanceRequest(int ADescriptor, QObject *AParent);

    // File-system bytes to the names of a request, and back.
    static QByteArray Encode(const QStringList &APaths);
    static QStringList Decode(const QByteArray &ARequest);

signals:
    void Received(const QStringList &APaths);

private:
    void Read();
    void Finish();

    QLocalSocket *FSocket;
    QTimer *FTimeLimit;
    QByteArray FData;
};
