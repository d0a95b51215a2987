#pragma once

#include "audio/PreviewPlayer.h"
#include "effects/RunOutcome.h"
#include "effects/Voice.h"
#include "gui/MediaPlayer.h"
#include "gui/SoundListModel.h"

#include <QObject>

class TEffectRun;

// Set by every press of the button while it reads "Stop", cleared when a run
// starts: tells the end of a run that the user stopped it.
extern bool AbortRequested;

// What the main window has under way, kept apart from its widgets: the
// streamed preview, Play's effect run and the playback of its result, and
// whether a Process All batch owns the Play button. The preview is the main
// window's or the voices window's, one at a time. One thing is heard at a
// time: a run or a batch ends the preview, and a preview waits until the Play
// button reads "Play" again. The windows show State; every change of it, of
// the preview's owner, and of whether a result can be saved, is told by StateChanged.
class TAppSession : public QObject
{
    Q_OBJECT

public:
    enum class TState {
        Idle,       // ready: the button reads "Play"
        Previewing, // the preview plays; the button still reads "Play"
        Processing, // Play's run is under way
        Playing,    // its result plays
        Pending,    // a run that failed to start or ended without a result: one Stop clears it
        Batch,      // Process All runs; Stop goes to the batch
    };
    Q_ENUM(TState)

    // The window whose Preview button started the preview: only its own
    // changes switch it, and only it shows it plays.
    enum class TPreviewOwner { MainWindow, VoicesWindow };

    TAppSession(TSoundListModel *AList, QObject *AParent);

    TState State() const { return FState; }
    // A complete result is in the work file and no run is replacing it.
    bool HasResult() const { return FHasResult; }
    TEffectRun *Run() const { return FRun; }
    TMediaPlayer *Player() const { return FPlayer; }
    TPreviewPlayer *Preview() const { return FPreview; }

    // Nothing of Play's or a batch's is under way: the button reads "Play", and
    // a preview may start.
    bool Ready() const { return FState == TState::Idle || FState == TState::Previewing; }
    // AOwner's preview plays.
    bool Previewing(TPreviewOwner AOwner) const { return FState == TState::Previewing && FPreviewOwner == AOwner; }
    // Plays AVoice on AInput, streamed, as AOwner's, replacing a preview under
    // way, whoever's; nothing when a preview may not start. A failure ends in PreviewFailed.
    void StartPreview(TPreviewOwner AOwner, const QString &AInput, const TVoice &AVoice);
    // AOwner's preview goes on where it is with AVoice; nothing while none of its plays.
    void SwitchPreview(TPreviewOwner AOwner, const TVoice &AVoice);
    void StopPreview();

    // Runs the effect on AId's file into the work file, ending a preview; the
    // result plays when the run completes. Raises std::exception when the run
    // cannot start: the state is Pending then, and the row reads "Processing..." still.
    void StartRun(TSoundListModel::TRowId AId, const TVoice &AVoice);
    // Stops the run, or the playback (Idle once the player says it stopped).
    void Stop();

    // A batch takes the button over; a playback left running would outlive it.
    void CloseResult();
    // Ends a preview: a batch is not heard beside one.
    void BatchStarted();
    void BatchEnded();

signals:
    void StateChanged();
    // The run's row shows its end already; a complete result plays next.
    void RunEnded(TRunOutcome AOutcome, const QString &AReason);
    // The result could not be played.
    void PlaybackFailed();
    // AOwner's preview could not be played; AReason is the tool's or the sound output's.
    void PreviewFailed(TAppSession::TPreviewOwner AOwner, const QString &AReason);

private:
    void ShowRunProgress();
    void RunFinished(TRunOutcome AOutcome, const QString &AReason);
    void PlayResult();
    void PlayerNotify(TMediaPlayer::TNotifyValue AValue);
    void ShowPreviewEnd();
    void SetState(TState AState);
    void SetHasResult(bool AValue);

    TSoundListModel *FList;
    TEffectRun *FRun;
    TMediaPlayer *FPlayer;
    TPreviewPlayer *FPreview;
    TState FState = TState::Idle;
    TPreviewOwner FPreviewOwner = TPreviewOwner::MainWindow; // the last preview's
    bool FHasResult = false;
    TSoundListModel::TRowId FProcessedRow = TSoundListModel::NoRow; // the row of the current or last run
};
