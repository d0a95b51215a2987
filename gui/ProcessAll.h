#pragma once

#include "effects/RunOutcome.h"
#include "effects/Voice.h"
#include "gui/SoundListModel.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;
class TEffectBatch;

// The window's "Process All": asks for a folder and a format, then runs the
// chosen effect over every listed file through the shared batch engine. Each
// row shows its own progress and end. Started and Ended frame the batch, for
// the Play button that stops it meanwhile. One box at the end says what came of it.
// The list may be edited meanwhile: rows are followed by their ids, and a file
// taken off the list before its turn is left out.
class TProcessAll : public QObject
{
    Q_OBJECT

public:
    // The dialogs and the end box belong to AWindow.
    TProcessAll(TSoundListModel *AList, QWidget *AWindow);
    // A batch under way is stopped; results already saved stay.
    ~TProcessAll() override;

    // Asks, then starts; returns at once. ALabel names AVoice in the results'
    // file names. AWorkFileBase: the work files are new files beside it.
    void Start(const TVoice &AVoice, const QString &ALabel, const QString &AWorkFileBase);
    void Stop();
    bool IsRunning() const;

    // The end box's text for ACompleted results in AFolder and the failed
    // inputs, each as "name: why".
    static QString EndText(int ACompleted, const QStringList &AFailed, const QString &AFolder);

    // Tests answer the end box instead of a person: the box's text in,
    // whether "Open Folder" was pressed out.
    using TEndBoxAnswer = std::function<bool(const QString &AText)>;
    static void SetEndBoxAnswer(TEndBoxAnswer AAnswer);

signals:
    void Started();
    // Before the end box.
    void Ended();

private:
    bool AskTargets(const QString &ALabel, QStringList &ATargets);
    void RowsRemoving(const QModelIndex &AParent, int AFirst, int ALast);
    void ItemStarted(int AIndex);
    void ItemProgress(int AIndex, double AFraction);
    void ItemFinished(int AIndex, TRunOutcome AOutcome, const QString &AReason);
    void BatchFinished();
    bool ShowEndBox(const QString &AText);

    TSoundListModel *FList;
    QWidget *FWindow;
    TEffectBatch *FBatch;
    QList<TSoundListModel::TRowId> FRows; // the batch's rows, in its order
    QStringList FInputs;
    QString FFolder;
    int FCompleted = 0;
    QStringList FFailed;
};
