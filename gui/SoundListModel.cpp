/*
 * Keeps the list's rows in a QList, each with an id that never changes. Ids come from a counter
 * that only grows, so a removed row's id is never reused and finds nothing afterwards. Row lookups
 * by id or by path are linear scans. Run updates go through Started, Progress and Finished, which
 * skip ids that are gone and announce only the cells and roles that changed. The File column shows
 * the decoded path and the Status column the run's text or a progress bar.
 */
#include "gui/SoundListModel.h"

#include "gui/StatusProgressDelegate.h"
#include "platform/FileName.h"

#include <QFileInfo>

TSoundListModel::TSoundListModel(QObject *AParent)
    : QAbstractTableModel(AParent)
{}

QString TSoundListModel::ProcessingText()
{
    return QStringLiteral("Processing...");
}

QString TSoundListModel::ReasonWithoutInput(const QString &AReason, const QString &AInput)
{
    const QString prefix = AInput + QStringLiteral(": ");
    // The reason is stripped only when words remain after the prefix: "a.mp3: gone" gives "gone",
    // while "a.mp3: " alone stays whole.
    return AReason.startsWith(prefix) && AReason.size() > prefix.size() ? AReason.mid(prefix.size()) : AReason;
}

TSoundListModel::TRowId TSoundListModel::Add(const QString &APath)
{
    // A path already in the list returns its existing row, so adding the same file twice yields
    // one row.
    if (const TRowId found = Find(APath))
        return found;
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    TRow added;
    // FLastId starts at NoRow (0) and is raised before use, so the first row gets 1 and no row is
    // ever named NoRow.
    added.Id = ++FLastId;
    // The path is kept as the file system's bytes and decoded on the way out.
    added.Path = Platform::EncodeFileName(APath);
    FRows.append(added);
    endInsertRows();
    return FLastId;
}

TSoundListModel::TRowId TSoundListModel::Find(const QString &APath) const
{
    // Both sides are made absolute, so "a.mp3" matches "/music/a.mp3" when the current folder is
    // /music.
    const QString path = QFileInfo(APath).absoluteFilePath();
    for (const TRow &row : FRows)
        if (QFileInfo(Platform::DecodeFileName(row.Path)).absoluteFilePath() == path)
            return row.Id;
    return NoRow;
}

bool TSoundListModel::Remove(TRowId AId)
{
    const int row = RowOf(AId);
    // A row whose run is under way is refused, so a run's Finished still finds its row.
    if (row < 0 || FRows.at(row).Running)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    FRows.removeAt(row);
    endRemoveRows();
    return true;
}

int TSoundListModel::RowOf(TRowId AId) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).Id == AId)
            return i;
    return -1;
}

TSoundListModel::TRowId TSoundListModel::IdAt(int ARow) const
{
    return ARow >= 0 && ARow < FRows.size() ? FRows.at(ARow).Id : NoRow;
}

QList<TSoundListModel::TRowId> TSoundListModel::Ids() const
{
    QList<TRowId> ids;
    for (const TRow &row : FRows)
        ids.append(row.Id);
    return ids;
}

QString TSoundListModel::Path(TRowId AId) const
{
    const int row = RowOf(AId);
    return row < 0 ? QString() : Platform::DecodeFileName(FRows.at(row).Path);
}

bool TSoundListModel::IsRunning(TRowId AId) const
{
    const int row = RowOf(AId);
    return row >= 0 && FRows.at(row).Running;
}

TSoundListModel::TRow *TSoundListModel::RowById(TRowId AId)
{
    const int row = RowOf(AId);
    return row < 0 ? nullptr : &FRows[row];
}

void TSoundListModel::Started(TRowId AId)
{
    if (TRow *row = RowById(AId)) {
        row->Running = true;
        // The earlier outcome and reason are cleared, so the row shows only "Processing..." and an
        // indeterminate bar until progress comes.
        row->Outcome.reset();
        row->Fraction = TStatusProgressDelegate::Indeterminate;
        row->Reason.clear();
        RowChanged(RowOf(AId));
    }
}

void TSoundListModel::Progress(TRowId AId, double AFraction)
{
    // Progress for a row that is not running, or is gone, is dropped.
    if (TRow *row = RowById(AId); row && row->Running) {
        // Any negative fraction shows as the indeterminate bar.
        row->Fraction = AFraction < 0 ? TStatusProgressDelegate::Indeterminate : AFraction;
        // Only the Status cell's progress role is announced, so views do not refresh the whole row
        // on every step.
        const QModelIndex status = index(RowOf(AId), StatusColumn);
        emit dataChanged(status, status, {TStatusProgressDelegate::ProgressRole});
    }
}

void TSoundListModel::Finished(TRowId AId, TRunOutcome AOutcome, const QString &AReason)
{
    if (TRow *row = RowById(AId)) {
        row->Running = false;
        row->Outcome = AOutcome;
        // A complete run keeps no reason, so its tooltip is empty.
        row->Reason = AOutcome == TRunOutcome::Complete ? QString() : AReason;
        RowChanged(RowOf(AId));
    }
}

void TSoundListModel::RowChanged(int ARow)
{
    // Cell by cell, the Status first: a view of the Status alone sees each change.
    emit dataChanged(index(ARow, StatusColumn), index(ARow, StatusColumn));
    // The File cell changes only in its tooltip, which carries the reason.
    emit dataChanged(index(ARow, FileColumn), index(ARow, FileColumn), {Qt::ToolTipRole});
}

int TSoundListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TSoundListModel::columnCount(const QModelIndex &AParent) const
{
    // Two columns: File (0) and Status (1).
    return AParent.isValid() ? 0 : StatusColumn + 1;
}

QString TSoundListModel::StatusText(const TRow &ARow) const
{
    if (ARow.Running)
        return ProcessingText();
    // A row never run has no outcome and shows nothing.
    return ARow.Outcome ? RunOutcomeText(*ARow.Outcome) : QString();
}

QVariant TSoundListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid))
        return {};
    const TRow &row = FRows.at(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole:
        return AIndex.column() == FileColumn ? Platform::DecodeFileName(row.Path) : StatusText(row);
    case Qt::ToolTipRole:
        // The reason is the tooltip of every cell in the row.
        return row.Reason.isEmpty() ? QVariant() : QVariant(row.Reason);
    case TStatusProgressDelegate::ProgressRole:
        // The bar value is given only for a running row's Status cell; otherwise the delegate gets
        // no value.
        return AIndex.column() == StatusColumn && row.Running ? QVariant(row.Fraction) : QVariant();
    default:
        return {};
    }
}

QVariant TSoundListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    if (ASection == FileColumn)
        return QStringLiteral("Sound File");
    return ASection == StatusColumn ? QStringLiteral("Status") : QVariant();
}
