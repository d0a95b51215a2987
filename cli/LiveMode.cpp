#include "cli/LiveMode.h"

#include "audio/LiveSession.h"
#include "audio/PulseClient.h"
#include "audio/SoundClip.h"
#include "audio/VirtualMicrophone.h"
#include "cli/CommandLineOptions.h"
#include "cli/ConsoleText.h"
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

int RunLiveMode(const TCommandLineOptions &AOptions)
{
    const std::shared_ptr<const TSoundClip> mix = LoadMix(AOptions.LiveMix);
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
    settings.Input = AOptions.LiveInput;
    settings.Effect = AOptions.EffectItem;
    settings.RatePosition = AOptions.RatePosition;
    settings.TempoPosition = AOptions.TempoPosition;
    settings.Stages = AOptions.Stages;
    settings.ToMicrophone = AOptions.LiveToMicrophone;
    settings.AlsoToSpeakers = AOptions.LiveAlsoToSpeakers;
    // Raises with the message for the user; nothing was changed then.
    session.Start(settings);
    if (mix)
        session.Voice().Sounds().Play(mix, 100);
    PrintLine(stdout, QStringLiteral("Live: %1 from \"%2\" to %3. Ctrl+C stops.")
                          .arg(AOptions.Label(), session.Input(),
                               settings.ToMicrophone ? QStringLiteral("\"Tonara Microphone\"")
                                                     : QStringLiteral("the speakers")));
    const int code = loop.exec();
    // The virtual microphone goes before the exit code is returned.
    session.Close();
    if (settings.ToMicrophone && code > ExitAfterSignal)
        PrintLine(stderr, QStringLiteral("Stopped: a program recording \"Tonara Microphone\" now hears the default "
                                         "input (the real microphone)."));
    return code;
}
