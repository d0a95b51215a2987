#pragma once

#include "audio/PulseClient.h"

#include <QObject>
#include <memory>

// Tells its thread, as signals, what changes on the sound server: an input
// added or removed, the server gone. The server sends the changes as they
// happen; nothing is polled.
class TSoundDeviceWatch : public QObject
{
    Q_OBJECT

public:
    // Raises ESoundServerError without a server.
    explicit TSoundDeviceWatch(QObject *AParent = nullptr);
    ~TSoundDeviceWatch() override;

    TPulseClient &Client() const { return *FClient; }

signals:
    void InputRemoved(quint32 AIndex);
    // Any input added or removed.
    void DevicesChanged();
    void ServerGone();

private:
    std::shared_ptr<TPulseClient> FClient;
    int FListener;

    void Tell(TPulseClient::TChange AChange, quint32 AIndex);
};
