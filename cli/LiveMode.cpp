#include "cli/LiveMode.h"

#include "audio/LiveSession.h"
#include "audio/PulseClient.h"
#include "audio/SoundClip.h"
#include "audio/VirtualMicrophone.h"
#include "cli/ConsoleText.h"
#include "cli/LiveOptions.h"
#include "platform/TerminationSignals.h"

#include <QEventLoop>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitAfterSignal = 128;

// The --mix sound, decoded before anything starts; none without --mix.
std::shared_ptr<const TSoundClip> LoadMix(const QString &APath)
{
    if (APath.isEmpty())
        return nullptr;
    try {
        return TSoundClip::Load(APath, TPcmFormat{});
    } catch (const ESoundClipError &error) {
        throw ECommandLineError(error.what());
    }
}

} // namespace

int RunLiveMode(const TLiveOptions &AOptions)
{
    const std::shared_ptr<const TSoundClip> mix = LoadMix(AOptions.Mix);
    // A killed Tonara's microphone goes first, on the connection the session
    // then uses: a server that does not answer costs one wait, and says so.
    const std::shared_ptr<TPulseClient> connection = TPulseClient::Shared();
    TVirtualMicrophone::RemoveLeftovers();
    TLiveSession session;
    QEventLoop loop;
    Platform::TTerminationSignals stopSignals;
    stopSignals.OnSignal = [&loop](int ASignal) { loop.exit(ExitAfterSignal + ASignal); };
    QObject::connect(&session, &TLiveSession::Stopped, &loop, [&loop](const QString &AMessage) {
        PrintLine(stderr, AMessage);
        loop.exit(ExitFailure);
    });
    TLiveSettings settings;
    settings.Input = AOptions.Input;
    settings.Voice = AOptions.Voice.Voice;
    settings.ToMicrophone = AOptions.ToMicrophone;
    settings.AlsoToSpeakers = AOptions.AlsoToSpeakers;
    // Raises with the message for the user; nothing was changed then.
    session.Start(settings);
    if (mix)
        session.Voice().Sounds().Play(mix, 100);
    PrintLine(stdout, QStringLiteral("Live: %1 from \"%2\" to %3. Ctrl+C stops.")
                          .arg(AOptions.Voice.Label(), session.Input(),
                               settings.ToMicrophone ? QStringLiteral("\"Tonara Microphone\"")
                                                     : QStringLiteral("the speakers")));
    const int code = loop.exec();
    // The virtual microphone goes before the exit code is returned.
    session.Close();
    PrintLine(stdout, QStringLiteral("Dropouts: %1").arg(session.Voice().Dropouts()));
    if (settings.ToMicrophone && code > ExitAfterSignal)
        PrintLine(stderr, QStringLiteral("Stopped: a program recording \"Tonara Microphone\" now hears the default "
                                         "input (the real microphone)."));
    return code;
}
