/*
 * Drives a TVoiceRecorder from a separate top-level window parented to the main window. Record
 * starts a recording on the chosen input into a fresh path in the recordings folder. The
 * recorder's Captured signal updates the elapsed time and the level meter, and Finished restores
 * the controls, shows the file and emits RecordingFinished when the file exists. A one-second
 * timer keeps showing the name the next recording would get until a recording produces a file.
 * Closing this window or the main window stops any recording.
 */
#include "gui/RecorderForm.h"

#include "audio/RecordingPlace.h"
#include "audio/SoundServerError.h"
#include "audio/VoiceRecorder.h"
#include "gui/UserDialogs.h"
#include "ui_RecorderForm.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

const QString RecordCaption = QStringLiteral("Record");
const QString StopCaption = QStringLiteral("Stop");

} // namespace

TRecorderForm::TRecorderForm(QWidget *AMainWindow)
    : QWidget(AMainWindow, Qt::Window)
    , FUi(std::make_unique<Ui::TRecorderForm>())
    , FRecorder(new TVoiceRecorder(this))
    , FNameTimer(new QTimer(this))
{
    FUi->setupUi(this);
    // The window frees itself when closed, so its destructor runs after closeEvent has already
    // stopped the recorder.
    setAttribute(Qt::WA_DeleteOnClose);
    FillDevices();
    connect(FUi->ButtonRecord, &QPushButton::clicked, this, &TRecorderForm::ButtonRecordClick);
    connect(FRecorder, &TVoiceRecorder::Captured, this, &TRecorderForm::RecorderCaptured);
    connect(FRecorder, &TVoiceRecorder::Finished, this, &TRecorderForm::RecorderFinished);
    connect(FNameTimer, &QTimer::timeout, this, &TRecorderForm::ShowNextFileName);
    // Ticks every second, because the shown name is derived from the current time.
    FNameTimer->start(1000);
    ShowNextFileName();
    if (AMainWindow)
        AMainWindow->installEventFilter(this);
}

TRecorderForm::~TRecorderForm()
{
    // Destroyed with the main window (the program quitting): the recorder's own
    // end keeps the file, but nothing may reach the half-destroyed window.
    disconnect(FRecorder, nullptr, this, nullptr);
    FRecorder->Stop();
}

bool TRecorderForm::IsRecording() const
{
    return FRecorder->IsRecording();
}

void TRecorderForm::FillDevices()
{
    // Without a server the list stays empty: Record then says why.
    try {
        for (const TSoundDevice &input : SoundDevices::Inputs())
            FUi->ComboBoxDevice->addItem(input.Description, input.Name);
    } catch (const ESoundServerError &) {
    }
}

void TRecorderForm::ShowNextFileName()
{
    if (!IsRecording())
        FUi->LabelFile->setText(QDir::toNativeSeparators(
            QDir(TRecordingPlace::Folder()).filePath(TRecordingPlace::FileName(QDateTime::currentDateTime()))));
}

void TRecorderForm::ButtonRecordClick()
{
    if (IsRecording())
        FRecorder->Stop();
    else
        StartRecording();
}

void TRecorderForm::StartRecording()
{
    // Asked again: the input may have changed or gone since the list was made.
    TSoundDevice input;
    try {
        input = SoundDevices::Input(FUi->ComboBoxDevice->currentData().toString());
    } catch (const ESoundServerError &error) {
        TUserDialogs::ShowMessage(QString::fromStdString(error.what()), QStringLiteral("Error"),
                                  TUserDialogs::IconError);
        return;
    }
    QString error;
    if (!TRecordingPlace::MakeFolder(error)) {
        TUserDialogs::ShowMessage(QStringLiteral("The folder for recordings cannot be created:\n\n%1\n\n%2")
                                      .arg(QDir::toNativeSeparators(TRecordingPlace::Folder()), error),
                                  QStringLiteral("Error"), TUserDialogs::IconError);
        return;
    }
    const QString path = TRecordingPlace::FreePath(TRecordingPlace::Folder(), QDateTime::currentDateTime());
    // The controls switch to recording only after the recorder accepts the start; on failure they
    // stay as they were.
    if (!FRecorder->Start(input, path)) {
        TUserDialogs::ShowMessage(FRecorder->ErrorText(), QStringLiteral("Error"), TUserDialogs::IconError);
        return;
    }
    FUi->LabelFile->setText(QDir::toNativeSeparators(path));
    FUi->ButtonRecord->setText(StopCaption);
    FUi->ComboBoxDevice->setEnabled(false);
    FUi->LabelElapsed->setText(TimeText(0));
}

void TRecorderForm::RecorderCaptured(qint64 AElapsedMs, double APeak)
{
    FUi->LabelElapsed->setText(TimeText(AElapsedMs));
    // The peak is scaled by 100 and rounded to the nearest whole number: 0.423 gives 42 and 0.426
    // gives 43.
    FUi->ProgressBarLevel->setValue(int(APeak * 100 + 0.5));
}

void TRecorderForm::RecorderFinished()
{
    FUi->ButtonRecord->setText(RecordCaption);
    FUi->ComboBoxDevice->setEnabled(true);
    FUi->ProgressBarLevel->setValue(0);
    // The file just made stays shown until the next recording starts.
    if (QFileInfo::exists(FRecorder->FilePath())) {
        // Stopped so the next tick does not overwrite the finished file's name.
        FNameTimer->stop();
        FUi->LabelFile->setText(QDir::toNativeSeparators(FRecorder->FilePath()));
        emit RecordingFinished(FRecorder->FilePath());
    } else {
        ShowNextFileName();
    }
    // Not from inside the recorder's signal, and after the list has the file.
    if (!FRecorder->ErrorText().isEmpty())
        QTimer::singleShot(0, this, [text = FRecorder->ErrorText()] {
            TUserDialogs::ShowMessage(text, QStringLiteral("Error"), TUserDialogs::IconError);
        });
}

void TRecorderForm::closeEvent(QCloseEvent *AEvent)
{
    FRecorder->Stop();
    QWidget::closeEvent(AEvent);
}

bool TRecorderForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Reacts only to the parent's Close events; the event is passed on, so the main window still
    // closes.
    if (AWatched == parent() && AEvent->type() == QEvent::Close)
        close();
    return QWidget::eventFilter(AWatched, AEvent);
}

QString TRecorderForm::TimeText(qint64 AMs)
{
    // For example, 125400 ms gives 125 s, shown as "02:05"; minutes do not wrap at an hour, so
    // 3600000 ms gives "60:00".
    const qint64 seconds = AMs / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
