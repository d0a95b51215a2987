#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class TPulseClient;

// "Tonara Microphone": a null sink that live voice plays into and a source
// remapped from its monitor, which other programs list as a microphone. Both
// carry the owner's identity (process id and start time) as a property, so a
// leftover of a killed Tonara is recognised as ours and its owner as gone, and
// a device of another running Tonara, or one we did not make, is left alone.
// The modules are loaded and unloaded through the shared connection.
class TVirtualMicrophone
{
public:
    static constexpr char SourceName[] = "tonara_microphone";
    static constexpr char SinkName[] = "tonara_microphone_feed";
    static constexpr char Description[] = "Tonara Microphone";
    static constexpr char OwnerProperty[] = "tonara.owner";

    // Removes a leftover of a Tonara that is no longer running, then loads the
    // two devices. Raises ESoundServerError when there is no server, or when
    // another running Tonara (or another program) holds the names.
    TVirtualMicrophone();
    // Removes the devices.
    ~TVirtualMicrophone();
    TVirtualMicrophone(const TVirtualMicrophone &) = delete;
    TVirtualMicrophone &operator=(const TVirtualMicrophone &) = delete;

    // Whether both devices are still there (someone may have unloaded one).
    // Raises ESoundServerError.
    bool Present() const;

    // Unloads the devices, if they are still ours (a restarted server has
    // forgotten them), waiting once at most: a stalled server must not hold
    // up a stop. Never raises: it runs on the way out.
    void Remove() noexcept;

    // Removes what a killed Tonara left behind, leaving a running Tonara's
    // and anyone else's alone. Never raises: without a server nothing is left.
    static void RemoveLeftovers() noexcept;

private:
    QString FOwner;
    // The connection the modules were loaded on: while it lasts, their
    // numbers are the server's, and removing them needs no list first.
    std::shared_ptr<TPulseClient> FClient;
    QList<uint32_t> FModules;

    void Load(TPulseClient &AClient);
    void ClearOthers(TPulseClient &AClient) const;
    void LoadModule(TPulseClient &AClient, const char *AModule, const QString &AArguments, bool ASink);
};
