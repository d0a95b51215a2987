#pragma once

#include <QByteArray>

namespace Platform {

// This process's end of a Unix domain socket connection, non-blocking, with
// the few waits a short-lived client needs, each bounded. The listening side
// watches Descriptor() and reads what has come. Closes the socket when
// destroyed.
class TLocalSocket
{
public:
    // Takes ADescriptor, a connected socket, or none (-1) to Connect later.
    explicit TLocalSocket(int ADescriptor = -1);
    ~TLocalSocket();
    TLocalSocket(const TLocalSocket &) = delete;
    TLocalSocket &operator=(const TLocalSocket &) = delete;

    // Connects to the listener at APath (file-system bytes); false when none
    // takes the connection within ATimeoutMs.
    bool Connect(const QByteArray &APath, int ATimeoutMs);
    bool IsOpen() const { return FSocket >= 0; }
    int Descriptor() const { return FSocket; }
    void Close();

    // Sends all of AData; false when the other end is gone or has not taken
    // it within ATimeoutMs (0: only what fits at once).
    bool Write(const QByteArray &AData, int ATimeoutMs);
    // What has come so far, AMaxBytes at most, without waiting. AClosed tells
    // that the other end closed (or broke) the connection after it.
    QByteArray ReadAvailable(qsizetype AMaxBytes, bool &AClosed);
    // Waits until something can be read or the other end closed; false when
    // neither came within ATimeoutMs.
    bool WaitForRead(int ATimeoutMs) const;
    // Reads and drops whatever comes until the other end closes; false when
    // it has not within ATimeoutMs.
    bool WaitForClose(int ATimeoutMs);

private:
    bool WaitFor(short AEvents, int ATimeoutMs) const;

    int FSocket;
};

} // namespace Platform
