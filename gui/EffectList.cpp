#include "gui/EffectList.h"

#include "effects/VoiceStore.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// Every list shown, so that a voice saved in one window shows in all.
QList<TEffectList *> &Lists()
{
    static QList<TEffectList *> lists;
    return lists;
}

} // namespace

TEffectList::TEffectList(QComboBox *AList, const QStringList &AEffects, const QString &AFallback)
    : QObject(AList)
    , FList(AList)
    , FEffectCount(int(AEffects.size()))
    , FFallback(AFallback)
{
    FList->addItems(AEffects);
    FillVoices();
    Lists().append(this);
}

TEffectList::~TEffectList()
{
    Lists().removeOne(this);
}

void TEffectList::VoicesChanged()
{
    for (TEffectList *list : Lists())
        list->FillVoices();
}

void TEffectList::FillVoices()
{
    const QString chosen = VoiceName();
    {
        // The entry chosen stays chosen: nobody needs to hear of the refill.
        const QSignalBlocker quiet(FList);
        while (FList->count() > FEffectCount)
            FList->removeItem(FList->count() - 1);
        const QStringList names = TVoiceStore().Names();
        if (!names.isEmpty())
            FList->insertSeparator(FEffectCount);
        for (const QString &name : names)
            FList->addItem(name, name);
        if (chosen.isEmpty())
            return;
        const int again = FList->findData(chosen);
        FList->setCurrentIndex(again);
        if (again >= 0)
            return;
    }
    // The voice chosen is gone: the list moves on, and says so.
    FList->setCurrentIndex(FList->findText(FFallback));
}

QString TEffectList::VoiceName() const
{
    return FList->currentIndex() > FEffectCount ? FList->currentData().toString() : QString();
}

bool TEffectList::Choose(const QString &AText)
{
    const int effect = FList->findText(AText);
    const int index = effect >= 0 && effect < FEffectCount ? effect : FList->findData(AText);
    if (index < 0)
        return false;
    FList->setCurrentIndex(index);
    return true;
}

TVoice TEffectList::Chosen(int ARatePosition, int ATempoPosition) const
{
    const QString name = VoiceName();
    if (!name.isEmpty())
        return TVoiceStore().Load(name);
    return {{}, TEffectChoice(FList->currentText(), ARatePosition, ATempoPosition)};
}

QString TEffectList::Label() const
{
    return FList->currentText().replace(QLatin1Char('/'), QLatin1Char('-'));
}
