#pragma once

#include "audio/SoundClipCache.h"

#include <QGroupBox>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QGridLayout;
class TLiveSession;
class TSoundboardPlayer;
class TSoundClip;

// The live voice window's soundboard: up to MaxSounds sounds (MP3 or WAV, added
// by "Add Sound..." or dropped), each a button with its key (1-9, 0, -, =, which
// work while the window has the focus), a volume and a remove button, kept in
// the settings in their order. A press plays into live voice while it runs,
// else to the speakers. A sound is decoded when it is added, so one that
// cannot be played is refused then, and a press starts it at once.
class TSoundboardPanel : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int MaxSounds = 12;

    TSoundboardPanel(TLiveSession *ASession, QWidget *AParent);
    ~TSoundboardPanel() override;

    // Adds the files that can be played, in order; the others are named in one box.
    void AddFiles(const QStringList &APaths);
    // Plays a slot's sound (ASound its number, from 1) or a sound file, as a
    // later start asks; why not, or empty when it played. Shows no box.
    QString PlayRequested(const QString &ASound);
    // Sounds are heard by oneself when live voice goes to "Tonara Microphone",
    // unless the user said otherwise: that choice is kept in the settings.
    void OutputChanged(bool AToMicrophone);
    // Where sounds are heard is settled at the start, as for the voice itself.
    void LiveChanged(bool ALive);
    // Whether "Hear sounds myself" is on.
    bool HearsSounds() const;

protected:
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    struct TBoardSound
    {
        QString Path;
        int VolumePercent = 100;
        std::shared_ptr<const TSoundClip> Clip;
    };

    void MakeKeys();
    void Restore();
    void Store() const;
    void ShowSounds();
    void AddRow(int AIndex);
    void ButtonAddSoundClick();
    void ButtonStopSoundsClick();
    void EnableHearSounds();
    void HearSoundsClick(bool AChecked);
    void Remove(int AIndex);
    void Press(int AIndex);
    QString PlaySlot(int AIndex);
    QString PlayFile(const QString &APath);
    QString Play(const std::shared_ptr<const TSoundClip> &AClip, int AVolumePercent);
    static std::shared_ptr<const TSoundClip> Load(const QString &APath);
    static QStringList LocalFiles(const QDropEvent *AEvent);

    TLiveSession *FSession;
    std::unique_ptr<TSoundboardPlayer> FSpeakers; // while live voice is off
    std::vector<TBoardSound> FSounds;
    // Files other starts ask for: a desktop's key plays the same one again and again.
    TSoundClipCache FRequestedFiles{qint64(TPcmFormat().SampleRate) * 120};
    QGridLayout *FRows;
    QWidget *FRowsHolder;
    QCheckBox *FHearSounds;
    std::optional<bool> FHearChoice; // the user's own, once made
    bool FToMicrophone = false;
    bool FLive = false;
};
