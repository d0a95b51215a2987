#pragma once

#include "effects/RunOutcome.h"

#include <QString>

class QTreeWidgetItem;

// A row of the sound list while its file is processed and after: the Status
// column and the row's tooltip, the same for Play and for Process All.
class TRunRow
{
public:
    static constexpr int StatusColumn = 1;

    static QString ProcessingText();

    // "Processing..."; an earlier run's reason goes.
    static void Started(QTreeWidgetItem *AItem);
    // The bar goes and the outcome shows; a run that did not complete says why
    // in the row's tooltip.
    static void Finished(QTreeWidgetItem *AItem, TRunOutcome AOutcome, const QString &AReason);
    // AReason without the input's name that the tool puts before its words:
    // "No such file or directory" for "/music/a.mp3: No such file or directory".
    static QString ReasonWithoutInput(const QString &AReason, const QString &AInput);

private:
    static void SetToolTip(QTreeWidgetItem *AItem, const QString &AText);
};
