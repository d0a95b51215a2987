#pragma once

#include <QWidget>
#include <memory>

class QTimer;
class TEffectList;
class TLiveSession;
class TSoundDeviceWatch;
class TSoundboardPanel;

namespace Ui {
class TLiveVoiceForm;
}

// The live voice window: input, effect (those that run live, with the Custom
// sliders), output to the speakers or to "Tonara Microphone", Start/Stop, the
// input and output levels and the measured latency. "Tonara Microphone", once
// a Start made it, stays (silent while stopped) until the window closes.
// The input list follows the devices the server has as they come and go.
// Below, the soundboard plays sounds into live voice (or to the speakers).
class TLiveVoiceForm : public QWidget
{
    Q_OBJECT

public:
    explicit TLiveVoiceForm(QWidget *AMainWindow);
    ~TLiveVoiceForm() override;

    bool IsLive() const;
    // A sound a later start asked for (a soundboard slot's number or a file);
    // why not, or empty when it played.
    QString PlaySoundFromAnotherStart(const QString &ASound);

public slots:
    void ButtonStartClick();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void WatchDevices();
    void FillInputs();
    void RestoreChoices();
    void StoreChoices();
    void Start();
    void Stop();
    void EffectChanged();
    void OutputChanged();
    void VolumeChanged();
    void ShowLevels();
    void SessionStopped(const QString &AMessage);

    std::unique_ptr<Ui::TLiveVoiceForm> FUi;
    TLiveSession *FSession;
    QTimer *FMeterTimer;
    TSoundDeviceWatch *FDeviceWatch = nullptr;
    TSoundboardPanel *FSoundboard;
    TEffectList *FEffectList; // the live effects, then the saved voices
};
