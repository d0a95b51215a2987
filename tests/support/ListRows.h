#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>

// The rows of a list view as the user sees them.
inline int RowCount(const QAbstractItemView *AView)
{
    return AView->model()->rowCount();
}

inline QVariant CellData(const QAbstractItemView *AView, int ARow, int AColumn, int ARole = Qt::DisplayRole)
{
    return AView->model()->index(ARow, AColumn).data(ARole);
}

inline QString CellText(const QAbstractItemView *AView, int ARow, int AColumn, int ARole = Qt::DisplayRole)
{
    return CellData(AView, ARow, AColumn, ARole).toString();
}

// Clicks row ARow, which makes it the current and the selected row.
inline void SelectRow(QAbstractItemView *AView, int ARow)
{
    AView->setCurrentIndex(AView->model()->index(ARow, 0));
}

inline QModelIndexList SelectedRows(const QAbstractItemView *AView)
{
    return AView->selectionModel()->selectedRows();
}
