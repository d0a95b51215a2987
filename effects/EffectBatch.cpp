#include "effects/EffectBatch.h"

#include "effects/EffectRun.h"
#include "effects/Mp3Conversion.h"
#include "effects/WavCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>
#include <stdexcept>

struct TEffectBatch::TSlot
{
    TEffectRun *Run = nullptr;
    QString WorkFile;
    int Index = -1;           // the item it works on, -1 when idle
    TSaveJob *Save = nullptr; // the save of its result under way
};

namespace {

bool IsMp3(const QString &APath)
{
    return QFileInfo(APath).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0;
}

template <class TJob>
TSaveJob *StartJob(const QString &AWorkFile, const QString &ATarget, QObject *AParent, QString *AWhy)
{
    auto job = std::make_unique<TJob>(AParent);
    return job->Start(AWorkFile, ATarget, AWhy) ? job.release() : nullptr;
}

// A save of AWorkFile to ATarget under way (MP3 conversion or WAV copy, by
// the target's name), or nothing with the reason when it could not start.
TSaveJob *StartSaveJob(const QString &AWorkFile, const QString &ATarget, QObject *AParent, QString *AWhy)
{
    return IsMp3(ATarget) ? StartJob<TMp3Conversion>(AWorkFile, ATarget, AParent, AWhy)
                          : StartJob<TWavCopy>(AWorkFile, ATarget, AParent, AWhy);
}

} // namespace

TEffectBatch::TEffectBatch(QObject *AParent)
    : QObject(AParent)
{}

TEffectBatch::~TEffectBatch()
{
    for (auto &slot : FSlots) {
        // Each leaves the target as it was and nothing beside it, and reports nothing.
        delete slot->Save;
        slot->Save = nullptr;
        delete slot->Run; // kills a child still running and reports nothing
        slot->Run = nullptr;
    }
    RemoveWorkFiles();
}

void TEffectBatch::SetVoice(const TVoice &AVoice)
{
    FVoice = AVoice;
}

void TEffectBatch::SetJobs(int AJobs)
{
    FJobs = std::max(1, AJobs);
}

void TEffectBatch::Start(const QList<TBatchItem> &AItems)
{
    if (FRunning)
        throw std::logic_error("the batch is already running");
    FItems = AItems;
    FNext = 0;
    FSkipped.clear();
    FStopping = false;
    ClaimWorkFiles();
    FRunning = true;
    // From the event loop, so that every report comes after Start has returned.
    QTimer::singleShot(0, this, [this] { StartWaiting(); });
}

void TEffectBatch::ClaimWorkFiles()
{
    RemoveWorkFiles();
    const qsizetype count = std::max<qsizetype>(1, std::min<qsizetype>(FJobs, FItems.size()));
    const QFileInfo base(FWorkFileBase);
    for (qsizetype i = 0; i < count; ++i) {
        // A name nobody has yet, so no file of anybody else is ever replaced.
        QTemporaryFile claim(base.absolutePath() + QLatin1Char('/') + base.completeBaseName()
                             + QStringLiteral("-XXXXXX.wav"));
        claim.setAutoRemove(false);
        if (!claim.open()) {
            RemoveWorkFiles();
            throw std::runtime_error(
                ("cannot create a work file beside \"" + FWorkFileBase + "\": " + claim.errorString()).toStdString());
        }
        auto slot = std::make_unique<TSlot>();
        slot->WorkFile = claim.fileName();
        slot->Run = new TEffectRun(this);
        slot->Run->SetQuietStartErrors(true);
        TSlot *raw = slot.get();
        connect(slot->Run, &TEffectRun::ProgressChanged, this,
                [this, raw] { emit ItemProgress(raw->Index, raw->Run->Fraction().value_or(-1)); });
        connect(slot->Run, &TEffectRun::Finished, this,
                [this, raw](TRunOutcome AOutcome, const QString &AReason) { RunFinished(*raw, AOutcome, AReason); });
        FSlots.push_back(std::move(slot));
    }
}

void TEffectBatch::RemoveWorkFiles()
{
    for (auto &slot : FSlots) {
        delete slot->Run;
        QFile::remove(slot->WorkFile);
    }
    FSlots.clear();
}

void TEffectBatch::Stop()
{
    if (!FRunning || FStopping)
        return;
    FStopping = true;
    for (auto &slot : FSlots) {
        if (slot->Run->IsRunning())
            slot->Run->Stop();
        if (slot->Save)
            slot->Save->Cancel();
    }
}

void TEffectBatch::Skip(int AIndex)
{
    if (FRunning && AIndex >= FNext)
        FSkipped.insert(AIndex);
}

void TEffectBatch::StartWaiting()
{
    for (auto &slot : FSlots) {
        while (FNext < FItems.size() && FSkipped.contains(FNext))
            ++FNext;
        if (slot->Index < 0 && !FStopping && FNext < FItems.size())
            StartItem(*slot, FNext++);
    }
    EndWhenIdle();
}

void TEffectBatch::StartItem(TSlot &ASlot, int AIndex)
{
    ASlot.Index = AIndex;
    emit ItemStarted(AIndex);
    try {
        ASlot.Run->Start({FItems.at(AIndex).Input, FVoice, ASlot.WorkFile});
    } catch (const std::exception &error) {
        FinishItem(ASlot, TRunOutcome::Error, QString::fromUtf8(error.what()));
    }
}

void TEffectBatch::RunFinished(TSlot &ASlot, TRunOutcome AOutcome, const QString &AReason)
{
    // A stopped batch keeps nothing of the runs it ended.
    if (FStopping)
        return FinishItem(ASlot, TRunOutcome::Aborted, QStringLiteral("stopped"));
    if (AOutcome == TRunOutcome::Complete && !FItems.at(ASlot.Index).Target.isEmpty())
        return StartSave(ASlot);
    FinishItem(ASlot, AOutcome, AReason);
}

void TEffectBatch::StartSave(TSlot &ASlot)
{
    QString why;
    ASlot.Save = StartSaveJob(ASlot.WorkFile, FItems.at(ASlot.Index).Target, this, &why);
    if (!ASlot.Save)
        return SaveFinished(ASlot, false, why);
    // Queued, so that a Cancel inside Stop reports nothing before Stop returns.
    connect(
        ASlot.Save, &TSaveJob::Finished, this,
        [this, slot = &ASlot](bool ASaved, const QString &AWhy) { SaveFinished(*slot, ASaved, AWhy); },
        Qt::QueuedConnection);
}

void TEffectBatch::SaveFinished(TSlot &ASlot, bool ASaved, const QString &AWhy)
{
    if (ASlot.Save) {
        ASlot.Save->deleteLater();
        ASlot.Save = nullptr;
    }
    if (ASaved)
        return FinishItem(ASlot, TRunOutcome::Complete, QString());
    // A stop during the save: the target was not touched.
    if (FStopping)
        return FinishItem(ASlot, TRunOutcome::Aborted, QStringLiteral("stopped"));
    FinishItem(ASlot, TRunOutcome::Error,
               QStringLiteral("cannot save \"%1\": %2").arg(FItems.at(ASlot.Index).Target, AWhy));
}

void TEffectBatch::FinishItem(TSlot &ASlot, TRunOutcome AOutcome, const QString &AReason)
{
    const int index = ASlot.Index;
    ASlot.Index = -1;
    emit ItemFinished(index, AOutcome, AReason);
    // The next input starts from the loop, not from inside a run's end.
    QTimer::singleShot(0, this, [this] { StartWaiting(); });
}

void TEffectBatch::EndWhenIdle()
{
    if (!FRunning)
        return;
    for (auto &slot : FSlots)
        if (slot->Index >= 0)
            return;
    if (!FStopping && FNext < FItems.size())
        return;
    FRunning = false;
    RemoveWorkFiles();
    emit Finished();
}
