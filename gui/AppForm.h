#pragma once

#include "effects/RunOutcome.h"
#include "gui/AppSession.h"
#include "gui/SoundListModel.h"
#include "effects/Voice.h"
#include "gui/UserDialogs.h"
#include "online/UpdateCheckResults.h"
#include "process/ProcessRunnerTypes.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <thread>

class QAction;
class QMenu;
class QTimer;
class TNewVer;
class TProcessAll;
class TCustomSliders;
class TEffectList;
class TLiveVoiceForm;
class TPreviewControl;
class TProcessRunner;
class TRecorderForm;
class TSaveJob;
class TSaveProgress;
class TSoundListEditing;
class TSoundListIntake;
class TVoicesForm;

namespace Ui {
class TAppForm;
}

// The main window: sound list, hidden log, effect row with the "Custom" slider
// rows, Play and Save buttons, and the main menu.
class TAppForm : public QMainWindow
{
    Q_OBJECT

public:
    // AExeFileName is the executable whose version block gives the identity:
    // the running program itself unless a test names another file.
    explicit TAppForm(QWidget *AParent = nullptr, const QString &AExeFileName = QString());
    ~TAppForm() override;

    // Called by the language dialog with its choice; kept in the settings, so the
    // restart (and every later start) comes up in that language.
    void SetLanguageFile(const QString &AFilename);

    // The files named at start-up: added in order, the first one selected; what
    // cannot be added is reported once the window shows.
    void OpenSoundFiles(const QStringList &APaths);
    // Files that a later start handed over: added as if dropped, the window raised.
    void OpenFilesFromAnotherStart(const QStringList &APaths);
    // A sound (a soundboard slot's number or a file) that a later start asked
    // for, played by the live voice window; why not, or empty when it played.
    QString PlaySoundFromAnotherStart(const QString &ASound);

public slots:
    void ComboBox1Change();
    void Help2Click();
    void UpdateNotifications1Click();
    void Exit1Click();
    void Language1Click();
    void About1Click();
    void SendFeedback1Click();
    void TimerCheckerTimer();

    // The processing job.
    void AddSoundFile1Click();
    void RecordVoice1Click();
    void LiveVoice1Click();
    void Voices1Click();
    void ButtonPlayClick();
    void ProcessAllFiles1Click();
    void PlayRunNewLine(const QString &ANewLine, TOutputType AOutputType);
    void PlayRunFinished(TRunOutcome AOutcome, const QString &AReason);

    // Saving the result.
    void ButtonSaveClick();
    void SaveasMP31Click();
    void SaveasMP32Click();
    void SaveasWAV1Click();
    void SaveasWAV2Click();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FormCreate(const QString &AExeFileName);
    void ShowStandardErrorBox(const std::exception &AError, const QString &AWorkFile = QString());
    void SetClientSize(int AWidth, int AHeight);
    void FillEffectList();
    void SizeListColumns();
    void ConnectHandlers();
    void CreatePlayRun();
    void CreatePopupMenu();
    void CreateProcessAll();
    void CreateVoicesEntry();
    void SetStandardShortcuts();
    void CreateListEditing();
    void CreateUpdateCheckEntry();
    void CheckforUpdates1Click();
    void RemoveOnlineEntries();
    bool ChosenVoice(TVoice &AVoice) const;
    void StartRun(TSoundListModel::TRowId AId);
    void ShowSessionState();
    void ShowPlaybackFailure();
    void StartUpdateCheck();
    void ShowUpdatePopup();
    bool AskSaveTarget(const QString &ADefaultExt, const QString &AFilter);
    void ShowSaved(const QString &APath);
    void ShowSaveProgress(TSaveJob *AJob, const QString &ALabel, int AShowAfterMs, const QString &AFailure);

    std::unique_ptr<Ui::TAppForm> FUi;
    QTimer *TimerChecker;
    int FUpdateCheckMarker = 0; // 1 once the update check has been started
    bool FPlaced = false;       // centred on the screen at the first show
    std::shared_ptr<TUpdateCheckResults> FUpdateResults;
    QPointer<TNewVer> NewVer; // the update popup once shown; it frees itself

    QMenu *PopupMenu1;
    QAction *SaveasMP31;
    QAction *SaveasWAV1;
    TUserDialogs::TFileRequest OpenDialog1;
    TUserDialogs::TFileRequest SaveDialog1;    // keeps the name chosen last
    TSoundListModel *FSoundList;
    TAppSession *FSession; // preview, Play's run ("ProcessRunner1") and playback ("MediaPlayer1"), batch's hold
    TSoundListIntake *FSoundListIntake; // files from the command line and drops
    QPointer<TSaveProgress> FSaveProgress; // the save under way, if any
    TSoundListEditing *FListEditing = nullptr;
    QAction *CheckforUpdates1 = nullptr; // Help › "Check for Updates at Start-up"
    QString FRunInput;              // the file and effect of the current or last run,
    QString FRunEffect;             // for the name the save dialog proposes
    bool FProposeSaveName = false;  // a new result, not saved yet
    TProcessAll *FProcessAll;           // "Process All Files..." and its batch
    TPreviewControl *FPreviewControl;   // the Preview button, owned by it
    TCustomSliders *FCustomSliders;     // the Rate and Tempo rows, owned by the Rate slider
    QPointer<TRecorderForm> RecorderForm1; // the recorder window while open
    QPointer<TLiveVoiceForm> LiveVoiceForm1; // the live voice window while open
    TEffectList *FEffectList;          // the Filter list: effects, then saved voices
    QPointer<TVoicesForm> VoicesForm1;     // the voices window while open
    // The update check's thread, last so that it is stopped and joined first:
    // the check never outlives the window.
    std::jthread FUpdateCheck;
};
