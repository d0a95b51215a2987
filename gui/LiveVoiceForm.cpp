#include "gui/LiveVoiceForm.h"

#include "audio/LiveEffects.h"
#include "audio/LiveSession.h"
#include "audio/SoundDeviceWatch.h"
#include "audio/SoundDevices.h"
#include "audio/SoundServerError.h"
#include "audio/VirtualMicrophone.h"
#include "gui/CustomSliders.h"
#include "gui/EffectList.h"
#include "gui/SoundboardPanel.h"
#include "gui/UserDialogs.h"
#include "identity/SettingsStore.h"
#include "ui_LiveVoiceForm.h"

#include <QCloseEvent>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

const QString StartCaption = QStringLiteral("Start");
const QString StopCaption = QStringLiteral("Stop");
constexpr int MeterIntervalMs = 50;
constexpr int MicrophoneOutput = 1;
const QString LatencyUnknown = QStringLiteral("Latency: -");
const QString DropoutsUnknown = QStringLiteral("Dropouts: -");
// Sounds from any input, a mono microphone included.
const QString EffectByDefault = QStringLiteral("Robot");

// Where the window's last choices are kept between openings and starts.
const QString SettingsSection = QStringLiteral("Settings");
const QString InputValue = QStringLiteral("LiveInput");
const QString EffectValue = QStringLiteral("LiveEffect");
const QString RateValue = QStringLiteral("LiveRate");
const QString TempoValue = QStringLiteral("LiveTempo");
const QString OutputValue = QStringLiteral("LiveOutput");
const QString VolumeValue = QStringLiteral("LiveVolume");

// A stored slider position within the slider's range, else where it is.
void RestorePosition(QSlider *ASlider, const QString &AName)
{
    bool number = false;
    const int position = SettingsStore().ReadString(SettingsSection, AName, QString()).toInt(&number);
    if (number)
        ASlider->setValue(std::clamp(position, ASlider->minimum(), ASlider->maximum()));
}

} // namespace

TLiveVoiceForm::TLiveVoiceForm(QWidget *AMainWindow)
    : QWidget(AMainWindow, Qt::Window)
    , FUi(std::make_unique<Ui::TLiveVoiceForm>())
    , FSession(new TLiveSession(this))
    , FMeterTimer(new QTimer(this))
    , FSoundboard(new TSoundboardPanel(FSession, this))
{
    FUi->setupUi(this);
    FUi->GridLayout1->addWidget(FSoundboard, FUi->GridLayout1->rowCount(), 0, 1, FUi->GridLayout1->columnCount());
    setAttribute(Qt::WA_DeleteOnClose);
    WatchDevices();
    FillInputs();
    FEffectList = new TEffectList(FUi->ComboBoxEffect, LiveEffectItems(), EffectByDefault);
    new TCustomSliders(FUi->TrackBarRate, FUi->LabelRateFactor, FUi->TrackBarTempo, FUi->LabelTempoFactor,
                       FUi->ButtonReset);
    RestoreChoices();
    EffectChanged();
    VolumeChanged();
    OutputChanged();
    connect(FUi->ButtonStart, &QPushButton::clicked, this, &TLiveVoiceForm::ButtonStartClick);
    connect(FUi->ComboBoxEffect, &QComboBox::currentIndexChanged, this, &TLiveVoiceForm::EffectChanged);
    connect(FUi->TrackBarRate, &QSlider::valueChanged, this, &TLiveVoiceForm::EffectChanged);
    connect(FUi->TrackBarTempo, &QSlider::valueChanged, this, &TLiveVoiceForm::EffectChanged);
    connect(FUi->TrackBarVolume, &QSlider::valueChanged, this, &TLiveVoiceForm::VolumeChanged);
    connect(FUi->ComboBoxOutput, &QComboBox::currentIndexChanged, this, &TLiveVoiceForm::OutputChanged);
    connect(FSession, &TLiveSession::Stopped, this, &TLiveVoiceForm::SessionStopped);
    connect(FMeterTimer, &QTimer::timeout, this, &TLiveVoiceForm::ShowLevels);
    FMeterTimer->setInterval(MeterIntervalMs);
}

TLiveVoiceForm::~TLiveVoiceForm()
{
    // The chain's thread and the virtual microphone go before the widgets.
    disconnect(FSession, nullptr, this, nullptr);
    FSession->Close();
}

bool TLiveVoiceForm::IsLive() const
{
    return FSession->Running();
}

QString TLiveVoiceForm::PlaySoundFromAnotherStart(const QString &ASound)
{
    return FSoundboard->PlayRequested(ASound);
}

// A call program must not keep offering a silent microphone a killed Tonara
// left: that goes first. The watch's connection serves the lists after it.
// Without a server nothing is watched; Start says why.
void TLiveVoiceForm::WatchDevices()
{
    try {
        FDeviceWatch = new TSoundDeviceWatch(this);
    } catch (const ESoundServerError &) {
        return;
    }
    TVirtualMicrophone::RemoveLeftovers();
    connect(FDeviceWatch, &TSoundDeviceWatch::DevicesChanged, this, &TLiveVoiceForm::FillInputs);
}

// The default input first, the one chosen kept while it is there; without a
// server (none was there to watch) the list stays empty and Start says why.
void TLiveVoiceForm::FillInputs()
{
    if (!FDeviceWatch)
        return;
    QComboBox *inputs = FUi->ComboBoxInput;
    const QString chosen = inputs->currentData().toString();
    inputs->clear();
    try {
        for (const TSoundDevice &device : SoundDevices::Inputs())
            inputs->addItem(device.Description, device.Name);
    } catch (const ESoundServerError &) {
    }
    if (const int index = inputs->findData(chosen); index >= 0)
        inputs->setCurrentIndex(index);
}

// What was stored and still exists; the rest as the window comes.
void TLiveVoiceForm::RestoreChoices()
{
    const int input = FUi->ComboBoxInput->findData(SettingsStore().ReadString(SettingsSection, InputValue, QString()));
    if (input >= 0)
        FUi->ComboBoxInput->setCurrentIndex(input);
    if (!FEffectList->Choose(SettingsStore().ReadString(SettingsSection, EffectValue, QString())))
        FEffectList->Choose(EffectByDefault);
    RestorePosition(FUi->TrackBarRate, RateValue);
    RestorePosition(FUi->TrackBarTempo, TempoValue);
    RestorePosition(FUi->TrackBarVolume, VolumeValue);
    const int output = SettingsStore().ReadString(SettingsSection, OutputValue, QString()).toInt();
    if (output >= 0 && output < FUi->ComboBoxOutput->count())
        FUi->ComboBoxOutput->setCurrentIndex(output);
}

void TLiveVoiceForm::StoreChoices()
{
    // The input only when there is one: a window opened without a server keeps the last.
    if (FUi->ComboBoxInput->currentIndex() >= 0)
        SettingsStore().WriteString(SettingsSection, InputValue, FUi->ComboBoxInput->currentData().toString());
    SettingsStore().WriteString(SettingsSection, EffectValue, FEffectList->Entry());
    SettingsStore().WriteString(SettingsSection, RateValue, QString::number(FUi->TrackBarRate->value()));
    SettingsStore().WriteString(SettingsSection, TempoValue, QString::number(FUi->TrackBarTempo->value()));
    SettingsStore().WriteString(SettingsSection, VolumeValue, QString::number(FUi->TrackBarVolume->value()));
    SettingsStore().WriteString(SettingsSection, OutputValue, QString::number(FUi->ComboBoxOutput->currentIndex()));
}

void TLiveVoiceForm::ButtonStartClick()
{
    if (IsLive())
        Stop();
    else
        Start();
}

void TLiveVoiceForm::Start()
{
    TLiveSettings settings;
    settings.Input = FUi->ComboBoxInput->currentData().toString();
    settings.ToMicrophone = FUi->ComboBoxOutput->currentIndex() == MicrophoneOutput;
    settings.VolumePercent = FUi->TrackBarVolume->value();
    settings.AlsoToSpeakers = FUi->CheckBoxAlsoSpeakers->isChecked();
    settings.SoundsToSpeakers = FSoundboard->HearsSounds();
    StoreChoices();
    try {
        settings.Voice = FEffectList->Chosen(FUi->TrackBarRate->value(), FUi->TrackBarTempo->value());
        FSession->Start(settings);
    } catch (const std::exception &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
        return;
    }
    FUi->ButtonStart->setText(StopCaption);
    FUi->ComboBoxInput->setEnabled(false);
    FUi->ComboBoxOutput->setEnabled(false);
    FUi->CheckBoxAlsoSpeakers->setEnabled(false);
    FSoundboard->LiveChanged(true);
    FMeterTimer->start();
}

void TLiveVoiceForm::Stop()
{
    FSession->Stop();
    FMeterTimer->stop();
    FUi->ButtonStart->setText(StartCaption);
    FUi->ComboBoxInput->setEnabled(true);
    FUi->ComboBoxOutput->setEnabled(true);
    FUi->CheckBoxAlsoSpeakers->setEnabled(true);
    FSoundboard->LiveChanged(false);
    FUi->ProgressBarInput->setValue(0);
    FUi->ProgressBarOutput->setValue(0);
    // A latency is measured while live only.
    FUi->LabelLatency->setText(LatencyUnknown);
    FUi->LabelDropouts->setText(DropoutsUnknown);
}

// The sliders are for "Custom" only and show with it; a change while live is heard at once.
void TLiveVoiceForm::EffectChanged()
{
    const bool custom = FEffectList->CustomChosen();
    const QList<QWidget *> rows{FUi->LabelRate,     FUi->TrackBarRate,     FUi->LabelRateFactor, FUi->LabelTempo,
                                FUi->TrackBarTempo, FUi->LabelTempoFactor, FUi->ButtonReset};
    for (QWidget *widget : rows)
        widget->setVisible(custom);
    if (!IsLive())
        return;
    try {
        FSession->SetVoice(FEffectList->Chosen(FUi->TrackBarRate->value(), FUi->TrackBarTempo->value()));
    } catch (const std::exception &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
}

// Heard at once while live, and kept for the next start.
void TLiveVoiceForm::VolumeChanged()
{
    FUi->LabelVolumeValue->setText(QStringLiteral("%1%").arg(FUi->TrackBarVolume->value()));
    FSession->Voice().SetVolume(FUi->TrackBarVolume->value());
}

void TLiveVoiceForm::OutputChanged()
{
    FSoundboard->OutputChanged(FUi->ComboBoxOutput->currentIndex() == MicrophoneOutput);
}

void TLiveVoiceForm::ShowLevels()
{
    FUi->ProgressBarInput->setValue(int(FSession->Voice().TakeInputPeak() * 100));
    FUi->ProgressBarOutput->setValue(int(FSession->Voice().TakeOutputPeak() * 100));
    FUi->LabelLatency->setText(QStringLiteral("Latency: %1 ms").arg(FSession->Voice().LatencyMs()));
    FUi->LabelDropouts->setText(QStringLiteral("Dropouts: %1").arg(FSession->Voice().Dropouts()));
}

void TLiveVoiceForm::SessionStopped(const QString &AMessage)
{
    Stop();
    TUserDialogs::ShowMessage(AMessage, QStringLiteral("Error"), TUserDialogs::IconError);
}

void TLiveVoiceForm::closeEvent(QCloseEvent *AEvent)
{
    StoreChoices();
    Stop();
    // Only now: while the window is open a call recording "Tonara Microphone"
    // hears silence when live voice stops, never the real microphone.
    FSession->Close();
    AEvent->accept();
}
