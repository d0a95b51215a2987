/*
 * Static helpers that set a QTreeWidgetItem's Status column text, and the tooltip of every column,
 * when a run starts and when it ends.
 */
#include "gui/RunRow.h"

#include "gui/StatusProgressDelegate.h"

#include <QTreeWidgetItem>

QString TRunRow::ProcessingText()
{
    return QStringLiteral("Processing...");
}

void TRunRow::Started(QTreeWidgetItem *AItem)
{
    AItem->setText(StatusColumn, ProcessingText());
    SetToolTip(AItem, QString());
}

void TRunRow::Finished(QTreeWidgetItem *AItem, TRunOutcome AOutcome, const QString &AReason)
{
    // Clears the progress value the delegate draws as a bar, so only the outcome text shows.
    AItem->setData(StatusColumn, TStatusProgressDelegate::ProgressRole, QVariant());
    AItem->setText(StatusColumn, RunOutcomeText(AOutcome));
    SetToolTip(AItem, AOutcome == TRunOutcome::Complete ? QString() : AReason);
}

QString TRunRow::ReasonWithoutInput(const QString &AReason, const QString &AInput)
{
    const QString prefix = AInput + QStringLiteral(": ");
    // Cut only when words follow the prefix; a reason of "/a.mp3: " alone is returned whole.
    return AReason.startsWith(prefix) && AReason.size() > prefix.size() ? AReason.mid(prefix.size()) : AReason;
}

void TRunRow::SetToolTip(QTreeWidgetItem *AItem, const QString &AText)
{
    for (int column = 0; column < AItem->columnCount(); ++column)
        AItem->setToolTip(column, AText);
}
