/*
 * A group of up to MaxSounds sound slots, each row a play button, a volume slider and a remove
 * button, with slot keys that work anywhere in the window. The slots' paths and volumes are stored
 * in the settings under numbers from 1 and reread on construction; each edit stores them again. A
 * press plays the slot's decoded clip through the live session's mixer while the session runs,
 * else through the panel's own speaker player. Files and slot numbers asked for by another start
 * go through PlayRequested, which answers with empty text on success or the reason why not.
 */
#include "gui/SoundboardPanel.h"

#include "audio/LiveSession.h"
#include "audio/SoundClip.h"
#include "audio/SoundMixer.h"
#include "audio/SoundboardPlayer.h"
#include "gui/InstanceRequest.h"
#include "gui/UserDialogs.h"
#include "identity/SettingsStore.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// The keys of the slots, in their order: the top row of the keyboard.
constexpr std::array<Qt::Key, TSoundboardPanel::MaxSounds> SlotKeys{
    Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,     Qt::Key_6,
    Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_Minus, Qt::Key_Equal};
// The slider's range; a stored volume is clamped into it and a new sound starts at 100.
constexpr int MaxVolumePercent = 200;

const QString SettingsSection = QStringLiteral("Settings");
const QString SoundValue = QStringLiteral("SoundboardSound%1");
const QString VolumeValue = QStringLiteral("SoundboardVolume%1");
const QString HearSoundsValue = QStringLiteral("SoundboardHearSounds");
const QString ErrorCaption = QStringLiteral("Error");

QString KeyText(int AIndex)
{
    // The key's name as the platform shows it, for the play button's text.
    return QKeySequence(SlotKeys[size_t(AIndex)]).toString(QKeySequence::NativeText);
}

} // namespace

TSoundboardPanel::TSoundboardPanel(TLiveSession *ASession, QWidget *AParent)
    : QGroupBox(QStringLiteral("Soundboard"), AParent)
    , FSession(ASession)
    , FSpeakers(std::make_unique<TSoundboardPlayer>())
    , FRows(new QGridLayout)
    , FRowsHolder(new QWidget(this))
    , FHearSounds(new QCheckBox(QStringLiteral("Hear sounds myself"), this))
{
    setObjectName(QStringLiteral("Soundboard"));
    setAcceptDrops(true);
    FRowsHolder->setLayout(FRows);
    FRows->setContentsMargins(0, 0, 0, 0);
    FRows->setColumnStretch(0, 1);
    auto *addSound = new QPushButton(QStringLiteral("Add Sound..."), this);
    addSound->setObjectName(QStringLiteral("ButtonAddSound"));
    auto *stopSounds = new QPushButton(QStringLiteral("Stop Sounds"), this);
    stopSounds->setObjectName(QStringLiteral("ButtonStopSounds"));
    FHearSounds->setObjectName(QStringLiteral("CheckBoxHearSounds"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addSound);
    buttons->addWidget(stopSounds);
    buttons->addStretch();
    buttons->addWidget(FHearSounds);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FRowsHolder);
    layout->addLayout(buttons);
    connect(addSound, &QPushButton::clicked, this, &TSoundboardPanel::ButtonAddSoundClick);
    connect(stopSounds, &QPushButton::clicked, this, &TSoundboardPanel::ButtonStopSoundsClick);
    connect(FHearSounds, &QCheckBox::clicked, this, &TSoundboardPanel::HearSoundsClick);
    connect(FSpeakers.get(), &TSoundboardPlayer::Failed, this, [](const QString &AReason) {
        TUserDialogs::ShowMessage(QStringLiteral("The sounds stopped: %1").arg(AReason), ErrorCaption,
                                  TUserDialogs::IconError);
    });
    // Keys first, then the stored sounds are read and their rows built, then the checkbox is
    // enabled to match the current output and live flags.
    MakeKeys();
    Restore();
    ShowSounds();
    EnableHearSounds();
}

TSoundboardPanel::~TSoundboardPanel() = default;

// Window-wide, so a key works wherever the focus is in the live voice window.
void TSoundboardPanel::MakeKeys()
{
    for (int i = 0; i < MaxSounds; ++i) {
        // Each key is bound to a slot index, not to a sound, so after a removal it plays whatever
        // moved into that slot; Press ignores an index past the list.
        auto *shortcut = new QShortcut(QKeySequence(SlotKeys[size_t(i)]), this);
        shortcut->setContext(Qt::WindowShortcut);
        // A key held down plays its sound once.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, i] { Press(i); });
    }
}

// A stored sound stays even when it cannot be played now: its file may be
// back by the time it is pressed, and the press says why not otherwise.
void TSoundboardPanel::Restore()
{
    // "Hear sounds myself" as the user last set it, if ever.
    const QString hear = SettingsStore().ReadString(SettingsSection, HearSoundsValue, QString());
    // Any other value, empty included, leaves the choice unset, and OutputChanged then falls back
    // to checked.
    if (hear == QLatin1String("0") || hear == QLatin1String("1"))
        FHearChoice = hear == QLatin1String("1");
    for (int i = 1; i <= MaxSounds; ++i) {
        TBoardSound sound;
        sound.Path = SettingsStore().ReadString(SettingsSection, SoundValue.arg(i), QString());
        // An empty slot is skipped, so gaps close up: stored slots 1 and 3 become rows 1 and 2.
        if (sound.Path.isEmpty())
            continue;
        bool number = false;
        const int volume = SettingsStore().ReadString(SettingsSection, VolumeValue.arg(i), QString()).toInt(&number);
        // A volume that is not a number keeps the default of TBoardSound; 250 becomes 200 and -5
        // becomes 0.
        if (number)
            sound.VolumePercent = std::clamp(volume, 0, MaxVolumePercent);
        try {
            // A clip that cannot be loaded stays empty, and PlaySlot tries again at the press.
            sound.Clip = Load(sound.Path);
        } catch (const std::exception &) {
        }
        FSounds.push_back(sound);
    }
}

// Every slot, the empty ones emptied: a removal moves the later sounds up.
void TSoundboardPanel::Store() const
{
    for (int i = 0; i < MaxSounds; ++i) {
        const bool used = size_t(i) < FSounds.size();
        // Every slot up to MaxSounds is written, with empty text past the list, so after a removal
        // the last stored slot is emptied and Restore skips it.
        SettingsStore().WriteString(SettingsSection, SoundValue.arg(i + 1), used ? FSounds[size_t(i)].Path : QString());
        SettingsStore().WriteString(SettingsSection, VolumeValue.arg(i + 1),
                                    used ? QString::number(FSounds[size_t(i)].VolumePercent) : QString());
    }
}

void TSoundboardPanel::ShowSounds()
{
    // Every item is taken and its widget deleted, since each row's handlers hold its index and
    // must be rebuilt whenever the list changes.
    while (QLayoutItem *item = FRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < int(FSounds.size()); ++i)
        AddRow(i);
    // Hidden while empty, so no blank grid takes space.
    FRowsHolder->setVisible(!FSounds.empty());
}

void TSoundboardPanel::AddRow(int AIndex)
{
    const TBoardSound &sound = FSounds[size_t(AIndex)];
    const QString number = QString::number(AIndex + 1);
    // "&" in a file name is shown, not taken as a mnemonic.
    const QString name = QFileInfo(sound.Path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto *play = new QPushButton(QStringLiteral("%1   %2").arg(KeyText(AIndex), name), FRowsHolder);
    play->setObjectName(QStringLiteral("ButtonSound") + number);
    play->setToolTip(sound.Path);
    play->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px"));
    // A click on the button leaves the keyboard focus where it was.
    play->setFocusPolicy(Qt::NoFocus);
    auto *volume = new QSlider(Qt::Horizontal, FRowsHolder);
    volume->setObjectName(QStringLiteral("TrackBarSoundVolume") + number);
    volume->setRange(0, MaxVolumePercent);
    volume->setValue(sound.VolumePercent);
    volume->setToolTip(QStringLiteral("Volume"));
    volume->setAccessibleName(QStringLiteral("Volume of %1").arg(name));
    volume->setMaximumWidth(120);
    auto *remove = new QToolButton(FRowsHolder);
    remove->setObjectName(QStringLiteral("ButtonRemoveSound") + number);
    remove->setText(QStringLiteral("×"));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove %1").arg(name));
    FRows->addWidget(play, AIndex, 0);
    FRows->addWidget(volume, AIndex, 1);
    FRows->addWidget(remove, AIndex, 2);
    connect(play, &QPushButton::clicked, this, [this, AIndex] { Press(AIndex); });
    connect(volume, &QSlider::valueChanged, this, [this, AIndex](int AValue) {
        // Only this slot's volume key is written, without rewriting the others.
        FSounds[size_t(AIndex)].VolumePercent = AValue;
        SettingsStore().WriteString(SettingsSection, VolumeValue.arg(AIndex + 1), QString::number(AValue));
    });
    // Queued: the button must not be deleted under its own click.
    connect(remove, &QToolButton::clicked, this, [this, AIndex] { Remove(AIndex); }, Qt::QueuedConnection);
}

void TSoundboardPanel::AddFiles(const QStringList &APaths)
{
    QStringList refused;
    for (const QString &path : APaths) {
        // Once the board is full each further path is refused with its own line, and the loop goes
        // on so every refusal lands in one box.
        if (FSounds.size() >= size_t(MaxSounds)) {
            refused << QStringLiteral("%1: the soundboard is full (%2 sounds); remove one first.")
                           .arg(QFileInfo(path).fileName())
                           .arg(MaxSounds);
            continue;
        }
        try {
            // The sound is decoded now, so a file that cannot be decoded is refused and never
            // added; the path is stored absolute.
            FSounds.push_back({QFileInfo(path).absoluteFilePath(), 100, Load(path)});
        } catch (const std::exception &error) {
            refused << QString::fromUtf8(error.what());
        }
    }
    // Stored and shown again even when nothing was added.
    Store();
    ShowSounds();
    if (!refused.isEmpty())
        TUserDialogs::ShowMessage(refused.join(QLatin1Char('\n')), ErrorCaption, TUserDialogs::IconError);
}

QString TSoundboardPanel::PlayRequested(const QString &ASound)
{
    // Anything that is not a slot number is taken as a file path.
    if (!TInstanceRequest::IsSlotNumber(ASound))
        return PlayFile(ASound);
    bool number = false;
    const int slot = ASound.toInt(&number);
    // Slots are numbered from 1: "3" with two sounds answers "The soundboard has no sound 3: it
    // holds 2."
    if (!number || slot < 1 || slot > int(FSounds.size()))
        return QStringLiteral("The soundboard has no sound %1: it holds %2.").arg(ASound).arg(FSounds.size());
    return PlaySlot(slot - 1);
}

void TSoundboardPanel::OutputChanged(bool AToMicrophone)
{
    FToMicrophone = AToMicrophone;
    // Checked only with output to the microphone, and then as the user last chose, or checked if
    // never chosen.
    FHearSounds->setChecked(AToMicrophone && FHearChoice.value_or(true));
    EnableHearSounds();
}

void TSoundboardPanel::HearSoundsClick(bool AChecked)
{
    FHearChoice = AChecked;
    SettingsStore().WriteString(SettingsSection, HearSoundsValue, AChecked ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSoundboardPanel::LiveChanged(bool ALive)
{
    FLive = ALive;
    EnableHearSounds();
}

// To the speakers, sounds are heard anyway.
void TSoundboardPanel::EnableHearSounds()
{
    // The choice can be changed only while output goes to the microphone and the session is not
    // live.
    FHearSounds->setEnabled(FToMicrophone && !FLive);
}

bool TSoundboardPanel::HearsSounds() const
{
    return FHearSounds->isChecked();
}

void TSoundboardPanel::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // A drag is taken only when it carries at least one local file.
    if (!LocalFiles(AEvent).isEmpty())
        AEvent->acceptProposedAction();
}

void TSoundboardPanel::dropEvent(QDropEvent *AEvent)
{
    const QStringList paths = LocalFiles(AEvent);
    if (paths.isEmpty())
        return;
    AEvent->acceptProposedAction();
    // After the drop has returned: a box inside it would hold the file manager's drag.
    QMetaObject::invokeMethod(this, [this, paths] { AddFiles(paths); }, Qt::QueuedConnection);
}

QStringList TSoundboardPanel::LocalFiles(const QDropEvent *AEvent)
{
    QStringList paths;
    if (AEvent->mimeData())
        for (const QUrl &url : AEvent->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

void TSoundboardPanel::ButtonAddSoundClick()
{
    TUserDialogs::TFileRequest request;
    request.Filter = QStringLiteral("Supported Formats (*.mp3;*.wav)|*.mp3;*.wav");
    if (TUserDialogs::OpenFileName(this, request))
        AddFiles({request.FileName});
}

void TSoundboardPanel::ButtonStopSoundsClick()
{
    // Both players are stopped, since a sound may be playing in either.
    FSession->Voice().Sounds().StopAll();
    FSpeakers->StopAll();
}

void TSoundboardPanel::Remove(int AIndex)
{
    // The index comes from a queued click and may be past a list that has shrunk meanwhile.
    if (size_t(AIndex) >= FSounds.size())
        return;
    FSounds.erase(FSounds.begin() + AIndex);
    Store();
    ShowSounds();
}

void TSoundboardPanel::Press(int AIndex)
{
    if (size_t(AIndex) >= FSounds.size())
        return;
    const QString refusal = PlaySlot(AIndex);
    if (!refusal.isEmpty())
        TUserDialogs::ShowMessage(refusal, ErrorCaption, TUserDialogs::IconError);
}

// The decoded sound is played, but only while its file is there: a sound
// deleted since it was added is gone for the user too.
QString TSoundboardPanel::PlaySlot(int AIndex)
{
    TBoardSound &sound = FSounds[size_t(AIndex)];
    // Checked at each press, even when the clip is already decoded.
    if (!QFileInfo::exists(sound.Path))
        return QStringLiteral("The sound file \"%1\" no longer exists.").arg(sound.Path);
    try {
        // A clip missing since Restore is loaded on first play and kept for later presses.
        if (!sound.Clip)
            sound.Clip = Load(sound.Path);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return Play(sound.Clip, sound.VolumePercent);
}

QString TSoundboardPanel::PlayFile(const QString &APath)
{
    try {
        // A requested file plays at volume 100, loaded through FRequestedFiles instead of into a
        // slot.
        return Play(FRequestedFiles.Load(APath, TPcmFormat()), 100);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

QString TSoundboardPanel::Play(const std::shared_ptr<const TSoundClip> &AClip, int AVolumePercent)
{
    try {
        // While the session runs the sound goes into its mixer, otherwise to the speakers; any
        // failure comes back as text, and empty text means it played.
        if (FSession->Running())
            FSession->Voice().Sounds().Play(AClip, AVolumePercent);
        else
            FSpeakers->Play(AClip, AVolumePercent);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// In the format that live voice's mixer and the speakers' player are made with.
std::shared_ptr<const TSoundClip> TSoundboardPanel::Load(const QString &APath)
{
    return TSoundClip::Load(APath, TPcmFormat());
}
