#pragma once

#include <QWidget>
#include <memory>

class QTimer;
class TEffectList;
class TLiveSession;
class TSoundDeviceWatch;

namespace Ui {
class TLiveVoiceForm;
}

// The live voice window: input, effect (those that run live, with the Custom
// sliders), output to the speakers or to "Tonara Microphone", Start/Stop, the
// input and output levels and the measured latency. "Tonara Microphone", once
// a Start made it, stays (silent while stopped) until the window closes.
// The input list follows the devices the server has as they come and go.
class TLiveVoiceForm : public QWidget
{
    Q_OBJECT

public:
    explicit TLiveVoiceForm(QWidget *AMainWindow);
    ~TLiveVoiceForm() override;

    bool IsLive() const;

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
    void VolumeChanged();
    void ShowLevels();
    void SessionStopped(const QString &AMessage);

    std::unique_ptr<Ui::TLiveVoiceForm> FUi;
    TLiveSession *FSession;
    QTimer *FMeterTimer;
    TSoundDeviceWatch *FDeviceWatch = nullptr;
    TEffectList *FEffectList; // the live effects, then the saved voices
};
