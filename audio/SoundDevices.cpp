/*
 * Lists the sound server's sources and sinks through a shared client. Each request runs under the
 * client's lock, and a templated callback appends one TSoundDevice per reply into a TListing and
 * records any failure. The caller waits for the request, then raises on failure. Inputs drops sink
 * monitors and the virtual microphone and moves the server's default source first. Input then
 * picks one by exact name, or else by name or description in any letter case.
 */
#include "audio/SoundDevices.h"

#include "audio/PulseClient.h"
#include "audio/PulseLibrary.h"
#include "audio/SoundServerError.h"
#include "audio/VirtualMicrophone.h"

namespace {

// What a listing gathers on the event thread.
struct TListing
{
    QList<TSoundDevice> Devices;
    // Set when the server ends the list with an error; List then calls Raise instead of returning
    // the devices gathered.
    bool Failed = false;
};

bool IsMonitor(const pa_source_info &ASource)
{
    return ASource.monitor_of_sink != PA_INVALID_INDEX;
}

bool IsMonitor(const pa_sink_info &)
{
    return false;
}

template <typename TInfo> void Collect(pa_context *, const TInfo *AInfo, int AEnd, void *AListing)
{
    auto *listing = static_cast<TListing *>(AListing);
    // A negative end flag is an error and a positive one is the end of the list; only zero with
    // info carries a device.
    if (AEnd < 0)
        listing->Failed = true;
    if (AEnd != 0 || !AInfo)
        return;
    // Null when the device lacks the owner property, which leaves Owner empty.
    const char *owner = Pulse().ProplistGets(AInfo->proplist, TVirtualMicrophone::OwnerProperty);
    listing->Devices.append({QString::fromUtf8(AInfo->name), QString::fromUtf8(AInfo->description), AInfo->index,
                             AInfo->owner_module, owner ? QString::fromUtf8(owner) : QString(), IsMonitor(*AInfo),
                             int(AInfo->sample_spec.rate), int(AInfo->sample_spec.channels)});
}

template <typename TAsk> QList<TSoundDevice> List(TPulseClient &AClient, TAsk AAsk)
{
    TListing listing;
    const TPulseClient::TLock lock(AClient);
    // The lock is held over both the request and the wait, so the listing on this stack outlives
    // every callback.
    AClient.WaitFor(AAsk(AClient.Context(), &listing));
    if (listing.Failed)
        AClient.Raise(QString(), "request");
    return listing.Devices;
}

QString DefaultSource(TPulseClient &AClient)
{
    QString name;
    const TPulseClient::TLock lock(AClient);
    AClient.WaitFor(Pulse().ContextGetServerInfo(
        AClient.Context(),
        [](pa_context *, const pa_server_info *AInfo, void *AName) {
            // With no answer, or no default in it, the name stays empty.
            if (AInfo && AInfo->default_source_name)
                *static_cast<QString *>(AName) = QString::fromUtf8(AInfo->default_source_name);
        },
        &name));
    return name;
}

} // namespace

namespace SoundDevices {

QList<TSoundDevice> Sources(TPulseClient &AClient)
{
    return List(AClient, [](pa_context *AContext, TListing *AListing) {
        return Pulse().ContextGetSourceInfoList(AContext, &Collect<pa_source_info>, AListing);
    });
}

QList<TSoundDevice> Sinks(TPulseClient &AClient)
{
    return List(AClient, [](pa_context *AContext, TListing *AListing) {
        return Pulse().ContextGetSinkInfoList(AContext, &Collect<pa_sink_info>, AListing);
    });
}

QList<TSoundDevice> Named(const QList<TSoundDevice> &AAll, const QString &AName)
{
    QList<TSoundDevice> named;
    for (const TSoundDevice &device : AAll)
        if (device.Name == AName)
            named.append(device);
    return named;
}

QList<TSoundDevice> Inputs()
{
    const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
    const QString defaultName = DefaultSource(*client);
    QList<TSoundDevice> inputs;
    for (const TSoundDevice &device : Sources(*client)) {
        if (device.Monitor || device.Name == QLatin1String(TVirtualMicrophone::SourceName))
            continue;
        // Each device of the default name is prepended, so with two of them the one listed later
        // ends up first.
        if (device.Name == defaultName)
            inputs.prepend(device);
        else
            inputs.append(device);
    }
    return inputs;
}

} // namespace SoundDevices

namespace SoundDevices {

TSoundDevice Input(const QString &AName)
{
    const QList<TSoundDevice> inputs = Inputs();
    if (inputs.isEmpty())
        throw ESoundServerError("No audio input was found. Connect a microphone and try again.");
    if (AName.isEmpty())
        return inputs.first();
    const QList<TSoundDevice> named = Named(inputs, AName);
    if (!named.isEmpty())
        return named.first();
    // Takes the first match in Inputs order, so the default wins a tie between one input's name
    // and another's description.
    for (const TSoundDevice &input : inputs)
        if (input.Name.compare(AName, Qt::CaseInsensitive) == 0
            || input.Description.compare(AName, Qt::CaseInsensitive) == 0)
            return input;
    QStringList lines;
    for (const TSoundDevice &input : inputs)
        lines << QStringLiteral("  %1 (%2)").arg(input.Description, input.Name);
    // Each line is two spaces, the description, then the name in parentheses.
    throw ESoundServerError(QStringLiteral("There is no audio input \"%1\". The inputs are:\n%2")
                                .arg(AName, lines.join('\n'))
                                .toStdString());
}

} // namespace SoundDevices
