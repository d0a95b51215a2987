#include "gui/AppSession.h"

#include "effects/EffectRun.h"
#include "gui/StatusProgressDelegate.h"
#include "identity/AppIdentity.h"
#include "process/ProcessRunner.h"

bool AbortRequested = false;

TAppSession::TAppSession(TSoundListModel *AList, QObject *AParent)
    : QObject(AParent)
    , FList(AList)
    , FRun(new TEffectRun(this))
    , FPlayer(new TMediaPlayer(this))
    , FPreview(new TPreviewPlayer(this))
{
    setObjectName(QStringLiteral("AppSession"));
    FRun->Runner()->setObjectName(QStringLiteral("ProcessRunner1"));
    FPlayer->setObjectName(QStringLiteral("MediaPlayer1"));
    connect(FRun, &TEffectRun::ProgressChanged, this, &TAppSession::ShowRunProgress);
    connect(FRun, &TEffectRun::Finished, this, &TAppSession::RunFinished);
    connect(FPlayer, &TMediaPlayer::Notify, this, &TAppSession::PlayerNotify);
    connect(FPreview, &TPreviewPlayer::Finished, this, &TAppSession::ShowPreviewEnd);
    connect(FPreview, &TPreviewPlayer::Failed, this, [this](const QString &AReason) {
        ShowPreviewEnd();
        emit PreviewFailed(FPreviewOwner, AReason);
    });
}

void TAppSession::StartPreview(TPreviewOwner AOwner, const QString &AInput, const TVoice &AVoice)
{
    if (!Ready())
        return;
    FPreview->Start(AInput, AVoice);
    FPreviewOwner = AOwner;
    ShowPreviewEnd();
}

void TAppSession::SwitchPreview(TPreviewOwner AOwner, const TVoice &AVoice)
{
    if (!Previewing(AOwner))
        return;
    FPreview->SwitchEffect(AVoice);
    // A switch that cannot go on has ended the preview already.
    ShowPreviewEnd();
}

void TAppSession::StopPreview()
{
    FPreview->Stop();
    ShowPreviewEnd();
}

// Whatever ended the preview (its end, a failure found at once or reported
// later), the state, and so what the Preview button and F5 do next, is the player's.
void TAppSession::ShowPreviewEnd()
{
    if (Ready())
        SetState(FPreview->IsPlaying() ? TState::Previewing : TState::Idle);
}

void TAppSession::StartRun(TSoundListModel::TRowId AId, const TVoice &AVoice)
{
    AbortRequested = false;
    // Play's result is heard alone.
    FPreview->Stop();
    SetState(TState::Processing);
    FList->Started(AId);
    // Saving offers the last complete result only, never a run under way.
    SetHasResult(false);
    FPlayer->Close(); // lets go of the previous result before it is deleted
    // The result is heard as loud as its input, as the preview was.
    FPlayer->SetGainDb(AVoice.Effect.LevelingDb());
    try {
        FRun->Start({FList->Path(AId), AVoice, WorkFile()});
    } catch (...) {
        // The button stays "Stop": one press brings "Play" back.
        SetState(TState::Pending);
        throw;
    }
    // From here on the run is this row's, whatever gets selected meanwhile.
    FProcessedRow = AId;
}

void TAppSession::Stop()
{
    if (FState == TState::Previewing) {
        StopPreview();
        return;
    }
    AbortRequested = true;
    FRun->Stop();
    // A stopped play reports its end, which brings "Play" back.
    if (FPlayer->IsPlaying())
        FPlayer->Stop();
    else
        SetState(TState::Idle);
}

void TAppSession::CloseResult()
{
    FPlayer->Close();
}

void TAppSession::BatchStarted()
{
    FPreview->Stop();
    SetState(TState::Batch);
}

void TAppSession::BatchEnded()
{
    SetState(TState::Idle);
}

void TAppSession::ShowRunProgress()
{
    const std::optional<double> fraction = FRun->Fraction();
    FList->Progress(FProcessedRow, fraction.value_or(TStatusProgressDelegate::Indeterminate));
}

void TAppSession::RunFinished(TRunOutcome AOutcome, const QString &AReason)
{
    // The row that was processed, whichever is selected now.
    FList->Finished(FProcessedRow, AOutcome, AReason);
    // The button keeps what it reads: "Stop" stays until pressed.
    if (AOutcome != TRunOutcome::Complete && FState == TState::Processing)
        SetState(TState::Pending);
    emit RunEnded(AOutcome, AReason);
    if (AOutcome != TRunOutcome::Complete)
        return;
    SetHasResult(true);
    PlayResult();
}

void TAppSession::PlayResult()
{
    try {
        FPlayer->SetFileName(WorkFile());
        FPlayer->Open();
        FPlayer->Play();
    } catch (const std::exception &) {
        // Nothing plays, so nothing would ever bring "Play" back.
        FPlayer->Close();
        emit PlaybackFailed();
        SetState(TState::Idle);
        return;
    }
    SetState(TState::Playing);
}

void TAppSession::PlayerNotify(TMediaPlayer::TNotifyValue AValue)
{
    // A playback's end arriving late speaks for nothing else under way.
    if (FState == TState::Playing)
        SetState(TState::Idle);
    if (AValue == TMediaPlayer::TNotifyValue::Failure)
        emit PlaybackFailed();
}

void TAppSession::SetState(TState AState)
{
    FState = AState;
    emit StateChanged();
}

void TAppSession::SetHasResult(bool AValue)
{
    FHasResult = AValue;
    emit StateChanged();
}
