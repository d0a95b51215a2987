#pragma once

#include "gui/SoundListModel.h"

#include <QTreeView>

// The window's sound list on screen: one row selected at a time, named by the
// model's row ids.
class TSoundListView : public QTreeView
{
    Q_OBJECT

public:
    explicit TSoundListView(QWidget *AParent = nullptr);

    TSoundListModel *SoundList() const { return FModel; }
    void SetSoundList(TSoundListModel *AModel);

    // The selected rows, in list order; NoRow when none.
    QList<TSoundListModel::TRowId> SelectedIds() const;
    TSoundListModel::TRowId SelectedId() const;
    // Makes AId the current (and so the selected) row.
    void Select(TSoundListModel::TRowId AId);

private:
    TSoundListModel *FModel = nullptr;
};
