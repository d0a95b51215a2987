/*
 * Actions that take rows off the view's sound list, either the selected ones or every one, through
 * the model's Remove.
 */
#include "gui/SoundListEditing.h"

#include "gui/SoundListView.h"

#include <QAction>

TSoundListEditing::TSoundListEditing(TSoundListView *AList)
    : QObject(AList)
    , FList(AList)
    , FRemove(new QAction(QStringLiteral("Remove from List"), this))
    , FClear(new QAction(QStringLiteral("Clear List"), this))
{
    FRemove->setObjectName(QStringLiteral("RemovefromList1"));
    FRemove->setShortcut(QKeySequence::Delete);
    FClear->setObjectName(QStringLiteral("ClearList1"));
    connect(FRemove, &QAction::triggered, this, &TSoundListEditing::RemoveSelected);
    connect(FClear, &QAction::triggered, this, &TSoundListEditing::Clear);
}

void TSoundListEditing::RemoveSelected()
{
    // The ids are taken before anything is removed, so the rows shifting under each removal cannot
    // skip any; rows with a run under way are refused by Remove and stay.
    for (const TSoundListModel::TRowId id : FList->SelectedIds())
        FList->SoundList()->Remove(id);
}

void TSoundListEditing::Clear()
{
    // Iterates over a copy of the ids, so removal does not disturb the loop.
    for (const TSoundListModel::TRowId id : FList->SoundList()->Ids())
        FList->SoundList()->Remove(id);
}
