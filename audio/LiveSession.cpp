#include "audio/LiveSession.h"

#include "audio/SoundDeviceWatch.h"
#include "audio/SoundDevices.h"
#include "audio/SoundServerError.h"
#include "audio/VirtualMicrophone.h"
#include "effects/VoiceGraph.h"

TLiveSession::TLiveSession(QObject *AParent)
    : QObject(AParent)
{
    connect(&FVoice, &TLiveVoice::Failed, this, &TLiveSession::Fail);
}

TLiveSession::~TLiveSession()
{
    Close();
}

void TLiveSession::Start(const TLiveSettings &ASettings)
{
    Stop();
    const QString graph = LiveGraph(ASettings.Voice);
    FStages = ASettings.Voice.Stages;
    // Watched from before the input is chosen: an unplug in between is not missed.
    Watch();
    try {
        ChooseInput(ASettings.Input);
        FVoice.SetVolume(ASettings.VolumePercent);
        FVoice.SetAlsoToSpeakers(ASettings.AlsoToSpeakers);
        FVoice.SetSoundsToSpeakers(ASettings.SoundsToSpeakers);
        if (ASettings.ToMicrophone) {
            KeepMicrophone();
            FVoice.Start(FInput, QLatin1String(TVirtualMicrophone::SinkName), graph,
                         QLatin1String(TVirtualMicrophone::Description));
        } else {
            FVoice.Start(FInput, QString(), graph);
        }
    } catch (...) {
        Stop();
        throw;
    }
}

void TLiveSession::Stop()
{
    FWatch.reset();
    FVoice.Stop();
}

void TLiveSession::Close()
{
    Stop();
    FMicrophone.reset();
}

// The one made earlier while it is whole; what is left of one someone took
// apart goes, and a new one comes.
void TLiveSession::KeepMicrophone()
{
    if (FMicrophone && FMicrophone->Present())
        return;
    FMicrophone.reset();
    FMicrophone = std::make_unique<TVirtualMicrophone>();
}

// Queued: a stop deletes the watch, which must not be on the stack then.
void TLiveSession::Watch()
{
    FWatch = std::make_unique<TSoundDeviceWatch>();
    connect(FWatch.get(), &TSoundDeviceWatch::InputRemoved, this, &TLiveSession::InputRemoved, Qt::QueuedConnection);
    connect(
        FWatch.get(), &TSoundDeviceWatch::ServerGone, this,
        [this] { Fail(QStringLiteral("The sound server went away: live voice stopped.")); }, Qt::QueuedConnection);
}

void TLiveSession::SetEffect(const TEffectChoice &AEffect)
{
    SetVoice({FStages, AEffect});
}

void TLiveSession::SetVoice(const TVoice &AVoice)
{
    FVoice.SetGraph(LiveGraph(AVoice));
    FStages = AVoice.Stages;
}

QString TLiveSession::LiveGraph(const TVoice &AVoice)
{
    if (AVoice.Effect.NeedsWholeInput())
        throw std::runtime_error(QStringLiteral("\"%1\" needs the whole sound before it gives any: it cannot run live.")
                                     .arg(AVoice.Effect.Item())
                                     .toStdString());
    return VoiceGraph(AVoice, TVoiceUse::Live);
}

// The default input is fixed by name at the start, so the chain does not
// follow a later change of default, and the watch knows what to look for.
void TLiveSession::ChooseInput(const QString &AInput)
{
    const TSoundDevice input = SoundDevices::Input(AInput);
    FInput = input.Name;
    FInputIndex = input.Index;
}

void TLiveSession::InputRemoved(quint32 AIndex)
{
    if (AIndex == FInputIndex)
        Fail(QStringLiteral("The input device \"%1\" is gone: live voice stopped.").arg(FInput));
}

void TLiveSession::Fail(const QString &AMessage)
{
    if (!Running())
        return;
    Stop();
    emit Stopped(AMessage);
}
