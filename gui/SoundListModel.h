#pragma once

#include "effects/RunOutcome.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <optional>

// The sound list: each row a file (its name as the file system's bytes) and how
// its last run went. Runs, batches and the view all go through it. Rows are
// named by an id that stays the row's while others come and go, so a run that
// ends after the list was edited lands on its own file; a row whose run is
// under way cannot be removed.
class TSoundListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using TRowId = quint64;
    static constexpr TRowId NoRow = 0;
    static constexpr int FileColumn = 0;
    static constexpr int StatusColumn = 1;

    explicit TSoundListModel(QObject *AParent = nullptr);

    static QString ProcessingText();
    // AReason without the input's name that the tool puts before its words:
    // "No such file or directory" for "/music/a.mp3: No such file or directory".
    static QString ReasonWithoutInput(const QString &AReason, const QString &AInput);

    // The row of APath, added at the end unless the list holds it already.
    TRowId Add(const QString &APath);
    // The row of APath (compared as absolute names), or NoRow.
    TRowId Find(const QString &APath) const;
    // False, and the row stays, while its run is under way.
    bool Remove(TRowId AId);

    int RowOf(TRowId AId) const; // -1 once the row is gone
    TRowId IdAt(int ARow) const; // NoRow outside the list
    QList<TRowId> Ids() const;
    QString Path(TRowId AId) const;
    bool IsRunning(TRowId AId) const;

    // "Processing..."; an earlier run's reason goes. Rows gone meanwhile are skipped.
    void Started(TRowId AId);
    // AFraction 0..1, or negative while how far the run has come is unknown.
    void Progress(TRowId AId, double AFraction);
    // The bar goes and the outcome shows; a run that did not complete says why
    // in the row's tooltip.
    void Finished(TRowId AId, TRunOutcome AOutcome, const QString &AReason);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    struct TRow
    {
        TRowId Id = NoRow;
        QByteArray Path;
        bool Running = false;
        std::optional<TRunOutcome> Outcome;
        double Fraction = 0;
        QString Reason;
    };

    TRow *RowById(TRowId AId);
    void RowChanged(int ARow);
    QString StatusText(const TRow &ARow) const;

    QList<TRow> FRows;
    TRowId FLastId = NoRow;
};
