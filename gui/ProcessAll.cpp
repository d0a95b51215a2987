/*
 * Runs one TEffectBatch over a snapshot of the list. Start records the row ids and their paths in
 * one order. AskTargets gets a folder, a format and a job count from the dialog and builds one
 * target per input, and the batch starts with those pairs. The batch's item signals carry indices
 * into that snapshot, which are turned back into row ids for the list's Status column, while
 * completions are counted and failures are gathered as "name: reason" lines. At the end Ended is
 * emitted and a box reports the counts and offers to open the folder.
 */
#include "gui/ProcessAll.h"

#include "effects/BatchTargets.h"
#include "effects/EffectBatch.h"
#include "gui/LinkOpener.h"
#include "gui/ProcessAllDialog.h"
#include "gui/UserDialogs.h"
#include "identity/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QUrl>

namespace {

// Failed inputs named in the end box; the rest are counted.
constexpr int FailedNamesShown = 3;
// Caps only the default job count: a stored setting above it is kept, and the dialog allows up to
// 16.
constexpr int MostJobsByDefault = 4;

const QString SettingsSection = QStringLiteral("Settings");
const QString FolderValue = QStringLiteral("ProcessAllFolder");
const QString JobsValue = QStringLiteral("ProcessAllJobs");

// A function-local static, so the test hook exists before its first use; an empty function means
// the real box is shown.
TProcessAll::TEndBoxAnswer &EndBoxAnswer()
{
    static TProcessAll::TEndBoxAnswer answer;
    return answer;
}

int JobsSetting()
{
    // For example, 8 ideal threads give 4 and 2 give 2.
    const int byDefault = std::clamp(QThread::idealThreadCount(), 1, MostJobsByDefault);
    // A missing or non-numeric stored value converts to 0 and, like a negative one, falls back to
    // the default.
    const int stored = SettingsStore().ReadString(SettingsSection, JobsValue, QString()).toInt();
    return stored > 0 ? stored : byDefault;
}

} // namespace

TProcessAll::TProcessAll(TSoundListModel *AList, QWidget *AWindow)
    : QObject(AList)
    , FList(AList)
    , FWindow(AWindow)
    , FBatch(new TEffectBatch(this))
{
    setObjectName(QStringLiteral("ProcessAll"));
    connect(FBatch, &TEffectBatch::ItemStarted, this, &TProcessAll::ItemStarted);
    connect(FBatch, &TEffectBatch::ItemProgress, this, &TProcessAll::ItemProgress);
    connect(FBatch, &TEffectBatch::ItemFinished, this, &TProcessAll::ItemFinished);
    connect(FBatch, &TEffectBatch::Finished, this, &TProcessAll::BatchFinished);
    connect(FList, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TProcessAll::RowsRemoving);
}

TProcessAll::~TProcessAll()
{
    // The batch goes first, while the rows it would report to still exist.
    disconnect(FBatch, nullptr, this, nullptr);
    delete FBatch;
}

bool TProcessAll::IsRunning() const
{
    return FBatch->IsRunning();
}

void TProcessAll::Stop()
{
    FBatch->Stop();
}

void TProcessAll::Start(const TVoice &AVoice, const QString &ALabel, const QString &AWorkFileBase)
{
    // A second Start while running, or any Start on an empty list, is ignored without a message.
    if (FBatch->IsRunning() || FList->rowCount() == 0)
        return;
    // Ids and paths are taken once, before the dialog, so list edits made later cannot shift the
    // indices the batch reports.
    FRows = FList->Ids();
    FInputs.clear();
    for (const TSoundListModel::TRowId id : std::as_const(FRows))
        FInputs.append(FList->Path(id));
    QStringList targets;
    if (!AskTargets(ALabel, targets))
        return;
    QList<TBatchItem> items;
    // Pairs by position, relying on BatchTargets returning one target per input in the same order.
    for (int i = 0; i < FInputs.size(); ++i)
        items.append({FInputs.at(i), targets.at(i)});
    FBatch->SetVoice(AVoice);
    FBatch->SetWorkFileBase(AWorkFileBase);
    // Reset only after the dialog is accepted, so a cancelled Start leaves the last batch's
    // figures alone.
    FCompleted = 0;
    FFailed.clear();
    try {
        // When this throws, the error is shown and Started is not emitted.
        FBatch->Start(items);
    } catch (const std::exception &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
        return;
    }
    emit Started();
}

bool TProcessAll::AskTargets(const QString &ALabel, QStringList &ATargets)
{
    TProcessAllDialog dialog(FWindow, SettingsStore().ReadString(SettingsSection, FolderValue, QString()),
                             JobsSetting());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FFolder = dialog.Folder();
    if (FFolder.isEmpty() || !QFileInfo(FFolder).isDir()) {
        TUserDialogs::ShowMessage(QStringLiteral("The folder \"%1\" does not exist.").arg(FFolder),
                                  QStringLiteral("Warning"), TUserDialogs::IconWarning);
        return false;
    }
    // Made absolute before it is stored, so the end box and Open Folder use a full path.
    FFolder = QFileInfo(FFolder).absoluteFilePath();
    // The folder and job count are saved as soon as the folder is valid, even if building the
    // targets or the confirmation fails afterwards.
    SettingsStore().WriteString(SettingsSection, FolderValue, FFolder);
    SettingsStore().WriteString(SettingsSection, JobsValue, QString::number(dialog.Jobs()));
    FBatch->SetJobs(dialog.Jobs());
    try {
        ATargets = BatchTargets(FInputs, ALabel, FFolder, dialog.Format());
    } catch (const std::exception &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
        return false;
    }
    // Files of the same names are replaced only when the user agrees, once for the batch.
    const qsizetype existing = std::count_if(ATargets.cbegin(), ATargets.cend(),
                                             [](const QString &APath) { return QFileInfo::exists(APath); });
    return existing == 0
           || TUserDialogs::AskYesNo(QStringLiteral("%1 file(s) in \"%2\" already have the names of results.\n\n"
                                                    "Replace them?")
                                         .arg(existing)
                                         .arg(FFolder),
                                     QStringLiteral("Confirm"));
}

void TProcessAll::RowsRemoving(const QModelIndex &, int AFirst, int ALast)
{
    // A file taken off the list before its turn is taken out of the batch too.
    for (int row = AFirst; row <= ALast; ++row)
        if (const qsizetype index = FRows.indexOf(FList->IdAt(row)); index >= 0 && FBatch->IsRunning())
            FBatch->Skip(int(index));
}

void TProcessAll::ItemStarted(int AIndex)
{
    // AIndex is the batch's item index, which matches a position in FRows because the items were
    // built in that order.
    FList->Started(FRows.at(AIndex));
}

void TProcessAll::ItemProgress(int AIndex, double AFraction)
{
    FList->Progress(FRows.at(AIndex), AFraction);
}

void TProcessAll::ItemFinished(int AIndex, TRunOutcome AOutcome, const QString &AReason)
{
    FList->Finished(FRows.at(AIndex), AOutcome, AReason);
    // Every outcome other than Complete counts as not completed and adds a line for the end box.
    if (AOutcome == TRunOutcome::Complete)
        ++FCompleted;
    else
        FFailed.append(QFileInfo(FInputs.at(AIndex)).fileName() + QStringLiteral(": ")
                       + TSoundListModel::ReasonWithoutInput(AReason, FInputs.at(AIndex)));
}

void TProcessAll::BatchFinished()
{
    // Emitted before the modal box, so the window leaves its batch state while the box is still
    // open.
    emit Ended();
    if (ShowEndBox(EndText(FCompleted, FFailed, FFolder)))
        TLinkOpener::Open(QUrl::fromLocalFile(FFolder));
}

QString TProcessAll::EndText(int ACompleted, const QStringList &AFailed, const QString &AFolder)
{
    // With 5 completed and 4 failed, the text reads "Completed: 5", then "Not completed: 4", then
    // the first three failure lines, then "...", and finally the location.
    QString text = QStringLiteral("Completed: %1").arg(ACompleted);
    if (!AFailed.isEmpty()) {
        // One line each: the reasons are the tool's own words, often long.
        text += QStringLiteral("\nNot completed: %1").arg(AFailed.size());
        for (const QString &failed : AFailed.mid(0, FailedNamesShown))
            text += QStringLiteral("\n") + failed;
        if (AFailed.size() > FailedNamesShown)
            text += QStringLiteral("\n...");
    }
    return text + QStringLiteral("\n\nLocation: ") + QDir::toNativeSeparators(AFolder);
}

void TProcessAll::SetEndBoxAnswer(TEndBoxAnswer AAnswer)
{
    EndBoxAnswer() = std::move(AAnswer);
}

bool TProcessAll::ShowEndBox(const QString &AText)
{
    // A test answer, when one is set, replaces the box entirely.
    if (EndBoxAnswer())
        return EndBoxAnswer()(AText);
    // Shows a warning icon when anything failed and an information icon otherwise.
    QMessageBox box(FFailed.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                    QStringLiteral("Process All Files"), AText, QMessageBox::Ok, FWindow);
    // Plain text, so file names and tool messages containing markup characters show exactly as
    // written.
    box.setTextFormat(Qt::PlainText);
    QPushButton *open = box.addButton(QStringLiteral("Open Folder"), QMessageBox::ActionRole);
    box.exec();
    // True only for Open Folder; Ok or closing the box gives false.
    return box.clickedButton() == open;
}
