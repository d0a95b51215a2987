#pragma once

#include "audio/LiveVoice.h"
#include "effects/Voice.h"

#include <QObject>
#include <QString>
#include <memory>

class TSoundDeviceWatch;
class TVirtualMicrophone;

// What live voice is asked to do.
struct TLiveSettings
{
    QString Input;               // a source name; empty: the server's default input
    TVoice Voice;                // the effect and a voice's stages around it
    bool ToMicrophone = false;   // to "Tonara Microphone" instead of the speakers
    int VolumePercent = 100;     // the output's loudness, 100 as the live graph gives it
    bool AlsoToSpeakers = false; // to "Tonara Microphone": the speakers as well
    bool SoundsToSpeakers = false; // to "Tonara Microphone": the sounds played on the speakers as well
};

// Live voice as the window and the command line run it: the input checked,
// "Tonara Microphone" made at the first start that sends to it and kept,
// silent while stopped, until Close: a server moves a recording whose source
// vanished onto the real microphone, and a call must not hear that. The chain
// started, and the
// server's changes followed, so that an unplugged input, a removed "Tonara
// Microphone" or a server gone stops it with a message.
class TLiveSession : public QObject
{
    Q_OBJECT

public:
    explicit TLiveSession(QObject *AParent = nullptr);
    ~TLiveSession() override;

    // Raises ESoundServerError or std::runtime_error with a message for the
    // user; nothing runs then.
    void Start(const TLiveSettings &ASettings);
    // Stops the chain; "Tonara Microphone" stays, silent.
    void Stop();
    // Stops and removes "Tonara Microphone", waiting once at most.
    void Close();
    bool Running() const { return FVoice.Running(); }
    // Swaps the effect while running, the stages kept; raises for an effect
    // that cannot run live.
    void SetEffect(const TEffectChoice &AEffect);
    // Swaps the whole voice, stages and effect, while running.
    void SetVoice(const TVoice &AVoice);

    TLiveVoice &Voice() { return FVoice; }
    // The input in use (its name), once started.
    QString Input() const { return FInput; }

signals:
    // Live voice stopped by itself; AMessage says why.
    void Stopped(const QString &AMessage);

private:
    TLiveVoice FVoice;
    std::unique_ptr<TVirtualMicrophone> FMicrophone;
    std::unique_ptr<TSoundDeviceWatch> FWatch;
    QString FInput;
    quint32 FInputIndex = 0;
    TVoiceStages FStages; // kept when the effect is swapped

    static QString LiveGraph(const TVoice &AVoice);
    void Watch();
    void KeepMicrophone();
    void ChooseInput(const QString &AInput);
    void InputRemoved(quint32 AIndex);
    void Fail(const QString &AMessage);
};
