#include "gui/SoundListIntake.h"

#include "effects/SoundFileSet.h"
#include "gui/SoundListView.h"
#include "gui/UserDialogs.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// A box names this many; the rest are counted.
constexpr qsizetype MaxNamedRefusals = 20;

} // namespace

TSoundListIntake::TSoundListIntake(TSoundListView *AList)
    : QObject(AList)
    , FList(AList)
{
    setObjectName(QStringLiteral("SoundListIntake"));
    // The drop events arrive at the viewport; handled here, before the view's
    // own item dragging sees them.
    FList->setAcceptDrops(true);
    FList->viewport()->setAcceptDrops(true);
    FList->viewport()->installEventFilter(this);
}

void TSoundListIntake::Add(const QStringList &APaths, bool ASelectFirst)
{
    Append(TSoundFileSet::Gather(APaths), ASelectFirst);
}

bool TSoundListIntake::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    switch (AEvent->type()) {
    case QEvent::DragEnter:
        // Any files are taken: the drop adds the usable ones and names the rest
        // in one box, so even a drop of nothing usable says why nothing came.
        FDropUsable = !static_cast<QDragEnterEvent *>(AEvent)->mimeData()->urls().isEmpty();
        [[fallthrough]];
    case QEvent::DragMove:
        TakeAsCopy(static_cast<QDropEvent *>(AEvent), FDropUsable);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(AEvent);
        if (TakeAsCopy(drop, true))
            Append(GatherDropped(drop->mimeData()), false);
        return true;
    }
    default:
        return QObject::eventFilter(AWatched, AEvent);
    }
}

bool TSoundListIntake::TakeAsCopy(QDropEvent *AEvent, bool AUsable)
{
    // Never a move, whatever the file manager proposes: it would delete the
    // files once they are "in" the list.
    if (!AUsable || !AEvent->possibleActions().testFlag(Qt::CopyAction)) {
        AEvent->ignore();
        return false;
    }
    AEvent->setDropAction(Qt::CopyAction);
    AEvent->accept();
    return true;
}

TSoundFileSet TSoundListIntake::GatherDropped(const QMimeData *AData)
{
    QStringList paths;
    QStringList elsewhere;
    for (const QUrl &url : AData->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
        else
            elsewhere << url.toDisplayString();
    }
    TSoundFileSet set = TSoundFileSet::Gather(paths);
    for (const QString &name : std::as_const(elsewhere))
        set.Refuse(name, QStringLiteral("not a local file"));
    return set;
}

void TSoundListIntake::AddOne(const QString &APath)
{
    FList->SoundList()->Add(APath);
}

void TSoundListIntake::Append(const TSoundFileSet &ASet, bool ASelectFirst)
{
    TSoundListModel::TRowId first = TSoundListModel::NoRow;
    for (const QString &path : ASet.Files) {
        const TSoundListModel::TRowId id = FList->SoundList()->Add(path);
        first = first ? first : id;
    }
    if (ASelectFirst && first)
        FList->Select(first);
    if (!ASet.Refused.isEmpty())
        ReportRefused(ASet.Refused);
}

void TSoundListIntake::ReportRefused(const QStringList &ARefused)
{
    for (const QString &name : ARefused) {
        if (FRefused.size() < MaxNamedRefusals)
            FRefused << name;
        else
            ++FRefusedUnnamed;
    }
    if (FBoxDue)
        return;
    // Not from inside the drop, which the file manager waits for, nor before the
    // window is on the screen.
    FBoxDue = true;
    QTimer::singleShot(0, this, &TSoundListIntake::ShowRefused);
}

void TSoundListIntake::ShowRefused()
{
    QString text = QStringLiteral("These could not be added to the list:\n\n") + FRefused.join(QLatin1Char('\n'));
    if (FRefusedUnnamed > 0)
        text += QStringLiteral("\n... and %1 more").arg(FRefusedUnnamed);
    FRefused.clear();
    FRefusedUnnamed = 0;
    // The box turns the event loop: what is refused meanwhile is gathered for
    // the next box, shown once this one is closed.
    const QPointer<TSoundListIntake> self(this); // the window may go while the box is open
    TUserDialogs::ShowMessage(text, QStringLiteral("Warning"), TUserDialogs::IconWarning);
    if (!self)
        return;
    FBoxDue = false;
    if (!FRefused.isEmpty())
        ReportRefused({});
}
