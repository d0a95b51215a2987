#include "audio/VirtualMicrophone.h"

#include "audio/PulseClient.h"
#include "audio/SoundDevices.h"
#include "audio/SoundServerError.h"
#include "platform/ProcessStartTime.h"

#include <pulse/introspect.h>

namespace {

// Both devices of the microphone, as the server has them now.
QList<TSoundDevice> OurNames(TPulseClient &AClient)
{
    return SoundDevices::Named(SoundDevices::Sources(AClient), QLatin1String(TVirtualMicrophone::SourceName))
           + SoundDevices::Named(SoundDevices::Sinks(AClient), QLatin1String(TVirtualMicrophone::SinkName));
}

QString PropertiesArgument(const char *AKind, const QString &ADescription, const QString &AOwner)
{
    return QStringLiteral("%1_properties='device.description=\"%2\" %3=%4'")
        .arg(QLatin1String(AKind), ADescription, QLatin1String(TVirtualMicrophone::OwnerProperty), AOwner);
}

uint32_t LoadInServer(TPulseClient &AClient, const char *AModule, const QString &AArguments)
{
    uint32_t module = PA_INVALID_INDEX;
    const QByteArray arguments = AArguments.toUtf8();
    const TPulseClient::TLock lock(AClient);
    AClient.WaitFor(pa_context_load_module(
        AClient.Context(), AModule, arguments.constData(),
        [](pa_context *, uint32_t AIndex, void *AModule) { *static_cast<uint32_t *>(AModule) = AIndex; }, &module));
    if (module == PA_INVALID_INDEX)
        AClient.Raise(QString(), "virtual microphone");
    return module;
}

void Unload(TPulseClient &AClient, uint32_t AModule) noexcept
{
    try {
        const TPulseClient::TLock lock(AClient);
        AClient.WaitFor(pa_context_unload_module(AClient.Context(), AModule, nullptr, nullptr));
    } catch (const ESoundServerError &) {
        // Gone already, or the server with it: nothing is left to remove.
    }
}

QString ProcessOf(const QString &AOwner)
{
    return AOwner.section(QLatin1Char(':'), 0, 0);
}

} // namespace

TVirtualMicrophone::TVirtualMicrophone()
    : FOwner(Platform::ProcessIdentity())
{
    const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
    ClearOthers(*client);
    Load(*client);
}

TVirtualMicrophone::~TVirtualMicrophone()
{
    Remove();
}

void TVirtualMicrophone::Remove() noexcept
{
    if (!FLoaded)
        return;
    FLoaded = false;
    try {
        const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
        for (const TSoundDevice &device : OurNames(*client))
            if (device.Owner == FOwner)
                Unload(*client, device.Module);
    } catch (const ESoundServerError &) {
        // No server: it took the devices with it.
    }
}

void TVirtualMicrophone::RemoveLeftovers() noexcept
{
    try {
        const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
        for (const TSoundDevice &device : OurNames(*client))
            if (!device.Owner.isEmpty() && !Platform::ProcessIdentityAlive(device.Owner))
                Unload(*client, device.Module);
    } catch (const ESoundServerError &) {
        // No server, no leftover.
    }
}

// Every device of our names is looked at, whatever order the server lists
// them in: one made by a Tonara that is gone is removed; any other holder
// keeps it and live voice does not start.
void TVirtualMicrophone::ClearOthers(TPulseClient &AClient) const
{
    const QList<TSoundDevice> devices = OurNames(AClient);
    for (const TSoundDevice &device : devices) {
        if (device.Owner.isEmpty())
            throw ESoundServerError(
                QStringLiteral("The sound server already has a device named \"%1\" that Tonara did not make.")
                    .arg(device.Name)
                    .toStdString());
        if (device.Owner != FOwner && Platform::ProcessIdentityAlive(device.Owner))
            throw ESoundServerError(QStringLiteral("%1 is in use by another Tonara (process %2).")
                                        .arg(QLatin1String(Description), ProcessOf(device.Owner))
                                        .toStdString());
    }
    for (const TSoundDevice &device : devices)
        Unload(AClient, device.Module);
}

void TVirtualMicrophone::Load(TPulseClient &AClient)
{
    LoadModule(AClient, "module-null-sink",
               QStringLiteral("sink_name=%1 ").arg(QLatin1String(SinkName))
                   + PropertiesArgument("sink", QStringLiteral("Tonara Microphone feed"), FOwner),
               true);
    FLoaded = true;
    try {
        LoadModule(
            AClient, "module-remap-source",
            QStringLiteral("master=%1.monitor source_name=%2 ").arg(QLatin1String(SinkName), QLatin1String(SourceName))
                + PropertiesArgument("source", QLatin1String(Description), FOwner),
            false);
    } catch (...) {
        Remove();
        throw;
    }
}

// Loads a module and checks that its device is the only one of its name:
// PulseAudio renames a second device of a taken name ("name.2") and PipeWire
// keeps the name twice, which is how two Tonaras starting at once would
// otherwise both go on.
void TVirtualMicrophone::LoadModule(TPulseClient &AClient, const char *AModule, const QString &AArguments, bool ASink)
{
    const uint32_t module = LoadInServer(AClient, AModule, AArguments);
    const QString name = QLatin1String(ASink ? SinkName : SourceName);
    const QList<TSoundDevice> named =
        SoundDevices::Named(ASink ? SoundDevices::Sinks(AClient) : SoundDevices::Sources(AClient), name);
    QString other;
    bool mine = false;
    for (const TSoundDevice &device : named) {
        if (device.Module == module)
            mine = true;
        else
            other = device.Owner;
    }
    if (mine && named.size() == 1)
        return;
    Unload(AClient, module);
    const QString holder = other.isEmpty() ? QString() : QStringLiteral(" (process %1)").arg(ProcessOf(other));
    throw ESoundServerError(
        QStringLiteral("%1 is in use by another Tonara%2.").arg(QLatin1String(Description), holder).toStdString());
}
