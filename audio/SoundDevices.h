#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class TPulseClient;

// A source or sink of the sound server: its name (what streams are opened
// with), the description people see, and what the server knows of it.
struct TSoundDevice
{
    QString Name;
    QString Description;
    uint32_t Index = uint32_t(-1);
    uint32_t Module = uint32_t(-1); // the module that made it, if one did
    QString Owner;                  // the Tonara that made it (its "tonara.owner" property)
    bool Monitor = false;           // a sink's monitor, not a real input
    int Rate = 0;                   // its own sample rate
    int Channels = 0;
};

// What the sound server has, asked through the shared connection. Each
// raises ESoundServerError without a server or an answer.
namespace SoundDevices {

QList<TSoundDevice> Sources(TPulseClient &AClient);
QList<TSoundDevice> Sinks(TPulseClient &AClient);
// Those of AAll named AName: a server may have more than one.
QList<TSoundDevice> Named(const QList<TSoundDevice> &AAll, const QString &AName);

// The inputs live voice can listen to, the server's default first: real
// sources only, neither a sink's monitor (that would feed the output back)
// nor Tonara's own microphone.
QList<TSoundDevice> Inputs();
// The input named AName, by its name or its description (any letter case);
// empty AName: the default input. Raises ESoundServerError when there is no
// input at all, or none of that name (the message then lists them).
TSoundDevice Input(const QString &AName);

} // namespace SoundDevices
