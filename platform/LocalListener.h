#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace Platform {

// A Unix domain socket that listens on a path in the file system, for this
// user only, and hands each connection to OnAccepted on the thread that made
// it. Unlike QLocalServer it never replaces a socket file that is there already
// (a listener that still lives keeps its name), and it outlives a lack of
// descriptors: accept waits until one is free instead of closing the socket.
class TLocalListener
{
public:
    enum TResult { Listening, NameTaken, Failed };

    TLocalListener();
    // Closes the socket and removes its file, unless another listener's file
    // has replaced it meanwhile.
    ~TLocalListener();
    TLocalListener(const TLocalListener &) = delete;
    TLocalListener &operator=(const TLocalListener &) = delete;

    // Receives each connection's descriptor, which it then owns.
    std::function<void(int ADescriptor)> OnAccepted;

    // Listens on APath (file-system bytes); NameTaken when a file is there.
    TResult Listen(const QByteArray &APath);

private:
    void AcceptWaiting();

    int FSocket = -1;
    QByteArray FPath;
    unsigned long FInode = 0; // of the socket file this listener made
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<QTimer> FRetry; // turns accepting back on once descriptors may be free
};

} // namespace Platform
