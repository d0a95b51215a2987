/*
 * A tree view over the sound list model that reports and sets the selection by row id instead of
 * by row.
 */
#include "gui/SoundListView.h"

#include <QItemSelectionModel>
#include <algorithm>

TSoundListView::TSoundListView(QWidget *AParent)
    : QTreeView(AParent)
{}

void TSoundListView::SetSoundList(TSoundListModel *AModel)
{
    FModel = AModel;
    setModel(AModel);
}

QList<TSoundListModel::TRowId> TSoundListView::SelectedIds() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // Sorted so that ids come in list order, not in the order the rows were clicked.
    std::sort(rows.begin(), rows.end());
    QList<TSoundListModel::TRowId> ids;
    for (const QModelIndex &row : rows)
        ids.append(FModel->IdAt(row.row()));
    return ids;
}

TSoundListModel::TRowId TSoundListView::SelectedId() const
{
    const QList<TSoundListModel::TRowId> ids = SelectedIds();
    return ids.isEmpty() ? TSoundListModel::NoRow : ids.constFirst();
}

void TSoundListView::Select(TSoundListModel::TRowId AId)
{
    setCurrentIndex(FModel->index(FModel->RowOf(AId), TSoundListModel::FileColumn));
}
