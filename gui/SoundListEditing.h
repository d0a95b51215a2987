#pragma once

#include <QObject>

class QAction;
class TSoundListView;

// Taking files off the sound list (never off the disk): File › "Remove from
// List" (the Delete key) for the selected files and "Clear List" for all. The
// file of a run under way stays.
class TSoundListEditing : public QObject
{
    Q_OBJECT

public:
    explicit TSoundListEditing(TSoundListView *AList);

    QAction *RemoveAction() const { return FRemove; }
    QAction *ClearAction() const { return FClear; }

    void RemoveSelected();
    void Clear();

private:
    TSoundListView *FList;
    QAction *FRemove;
    QAction *FClear;
};
