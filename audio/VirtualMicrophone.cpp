#include "audio/VirtualMicrophone.h"

#include "audio/PulseClient.h"
#include "audio/PulseLibrary.h"
#include "audio/SoundDevices.h"
#include "audio/SoundServerError.h"
#include "platform/ProcessStartTime.h"

#include <utility>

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
    AClient.WaitFor(Pulse().ContextLoadModule(
        AClient.Context(), AModule, arguments.constData(),
        [](pa_context *, uint32_t AIndex, void *AModule) { *static_cast<uint32_t *>(AModule) = AIndex; }, &module));
    if (module == PA_INVALID_INDEX)
        AClient.Raise(QString(), "virtual microphone");
    return module;
}

// How long a removal waits for the server. A stalled one must not hold up a
// stop: the requests are sent by then and it carries them out when it runs
// again; a server that never does leaves a leftover the next start removes.
constexpr int RemovalAnswerMs = 1000;

// Sends every unload at once and waits for the last only: the server answers
// in order, so one bounded wait covers them all.
void Unload(TPulseClient &AClient, const QList<uint32_t> &AModules,
            int ATimeoutMs = TPulseClient::AnswerTimeoutMs) noexcept
{
    if (AModules.isEmpty())
        return;
    try {
        const TPulseClient::TLock lock(AClient);
        for (qsizetype i = 0; i + 1 < AModules.size(); ++i)
            if (pa_operation *operation = Pulse().ContextUnloadModule(AClient.Context(), AModules[i], nullptr, nullptr))
                Pulse().OperationUnref(operation);
        AClient.WaitFor(Pulse().ContextUnloadModule(AClient.Context(), AModules.last(), nullptr, nullptr), ATimeoutMs);
    } catch (const ESoundServerError &) {
        // Gone already, or the server with it, or it stalls: what is left is
        // a leftover of a Tonara that is gone, removed at the next start.
    }
}

QList<uint32_t> ModulesOf(const QList<TSoundDevice> &ADevices)
{
    QList<uint32_t> modules;
    for (const TSoundDevice &device : ADevices)
        modules << device.Module;
    return modules;
}

QString ProcessOf(const QString &AOwner)
{
    return AOwner.section(QLatin1Char(':'), 0, 0);
}

} // namespace

TVirtualMicrophone::TVirtualMicrophone()
    : FOwner(Platform::ProcessIdentity())
{
    FClient = TPulseClient::Shared();
    ClearOthers(*FClient);
    Load(*FClient);
}

TVirtualMicrophone::~TVirtualMicrophone()
{
    Remove();
}

bool TVirtualMicrophone::Present() const
{
    int ours = 0;
    for (const TSoundDevice &device : OurNames(*TPulseClient::Shared()))
        ours += device.Owner == FOwner ? 1 : 0;
    return ours == 2;
}

void TVirtualMicrophone::Remove() noexcept
{
    if (FModules.isEmpty())
        return;
    const QList<uint32_t> modules = std::exchange(FModules, {});
    const std::shared_ptr<TPulseClient> loadedOn = std::exchange(FClient, nullptr);
    try {
        const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
        if (client == loadedOn) {
            Unload(*client, modules, RemovalAnswerMs);
            return;
        }
        // A new connection, perhaps to a restarted server: the numbers may
        // now be someone else's, so ours are found by their owner.
        QList<uint32_t> ours;
        for (const TSoundDevice &device : OurNames(*client))
            if (device.Owner == FOwner)
                ours << device.Module;
        Unload(*client, ours);
    } catch (const ESoundServerError &) {
        // No server: it took the devices with it.
    }
}

void TVirtualMicrophone::RemoveLeftovers() noexcept
{
    try {
        const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
        QList<TSoundDevice> leftovers;
        for (const TSoundDevice &device : OurNames(*client))
            if (!device.Owner.isEmpty() && !Platform::ProcessIdentityAlive(device.Owner))
                leftovers << device;
        Unload(*client, ModulesOf(leftovers));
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
    Unload(AClient, ModulesOf(devices));
}

void TVirtualMicrophone::Load(TPulseClient &AClient)
{
    LoadModule(AClient, "module-null-sink",
               QStringLiteral("sink_name=%1 ").arg(QLatin1String(SinkName))
                   + PropertiesArgument("sink", QStringLiteral("Tonara Microphone feed"), FOwner),
               true);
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
    if (mine && named.size() == 1) {
        // The source goes before the sink it is remapped from.
        FModules.prepend(module);
        return;
    }
    Unload(AClient, {module});
    const QString holder = other.isEmpty() ? QString() : QStringLiteral(" (process %1)").arg(ProcessOf(other));
    throw ESoundServerError(
        QStringLiteral("%1 is in use by another Tonara%2.").arg(QLatin1String(Description), holder).toStdString());
}
