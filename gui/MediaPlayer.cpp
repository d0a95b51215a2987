/*
 * Plays one chosen sound file through a preview player, with no effect and only FGainDb as gain,
 * and reports how each play ended through a posted Notify. Open checks that the file exists and
 * must succeed before Play. FPlaying marks a play under way: only then do Stop, Close, Finished or
 * Failed end it, and ending it clears the flag. So a play is reported once, as Successful,
 * Failure, Aborted or Superseded.
 */
#include "gui/MediaPlayer.h"

#include "audio/PreviewPlayer.h"

#include <QFileInfo>

namespace {

std::string Utf8(const QString &AText)
{
    return AText.toUtf8().toStdString();
}

} // namespace

TMediaPlayer::TMediaPlayer(QObject *AParent)
    : QObject(AParent)
    , FSound(new TPreviewPlayer(this))
{
    connect(FSound, &TPreviewPlayer::Finished, this, &TMediaPlayer::SoundFinished);
    connect(FSound, &TPreviewPlayer::Failed, this, &TMediaPlayer::SoundFailed);
}

TMediaPlayer::~TMediaPlayer()
{
    // Cleared first, so a Finished or Failed coming from this Stop is ignored and no Notify is
    // posted during destruction.
    FPlaying = false;
    FSound->Stop();
}

QString TMediaPlayer::FileName() const
{
    return FFileName;
}

void TMediaPlayer::SetFileName(const QString &AValue)
{
    FFileName = AValue;
}

void TMediaPlayer::Open()
{
    // Any play under way ends as Aborted, and FOpen is false if a check below throws.
    Close();
    if (FFileName.isEmpty())
        throw EMediaPlayerError("No sound file name given");
    if (!QFileInfo(FFileName).isFile())
        throw EMediaPlayerError(Utf8(QStringLiteral("Sound file not found: %1").arg(FFileName)));
    FOpen = true;
}

bool TMediaPlayer::IsOpen() const
{
    return FOpen;
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        throw EMediaPlayerError("No sound file is open");
    // A play already under way is reported as Superseded before the new one starts.
    Interrupt(TNotifyValue::Superseded);
    FPlaying = true;
    FErrorText.clear();
    // No effect: the file as it is, at its gain. A failure to start comes through SoundFailed.
    TVoice gain;
    gain.Stages.GainDb = FGainDb;
    FSound->Start(FFileName, gain);
}

void TMediaPlayer::Stop()
{
    Interrupt(TNotifyValue::Aborted);
}

bool TMediaPlayer::IsPlaying() const
{
    return FPlaying;
}

void TMediaPlayer::Close() noexcept
{
    Interrupt(TNotifyValue::Aborted);
    FOpen = false;
}

void TMediaPlayer::Interrupt(TNotifyValue AValue)
{
    // With nothing playing no Notify is posted, so Stop or Close on an idle player stays silent.
    if (!FPlaying)
        return;
    // Stopping kills and reaps ffmpeg: the file is free when this returns.
    FSound->Stop();
    EndPlay(AValue);
}

void TMediaPlayer::EndPlay(TNotifyValue AValue)
{
    FPlaying = false;
    // Posted, so a handler never runs inside Play, Stop or Close.
    QMetaObject::invokeMethod(
        this, [this, AValue] { emit Notify(AValue); }, Qt::QueuedConnection);
}

void TMediaPlayer::SoundFinished()
{
    // A Finished arriving after Stop or Close finds FPlaying false and is dropped.
    if (FPlaying)
        EndPlay(TNotifyValue::Successful);
}

void TMediaPlayer::SoundFailed(const QString &AReason)
{
    if (!FPlaying)
        return;
    // Kept for the Failure handler to read; the next Play clears it.
    FErrorText = QStringLiteral("Cannot open sound file %1: %2").arg(FFileName, AReason);
    EndPlay(TNotifyValue::Failure);
}
