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
    for (const QString &effect : AEffects)
        FList->addItem(effect, effect);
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
    Choose(FFallback);
}

QString TEffectList::VoiceName() const
{
    return FList->currentIndex() > FEffectCount ? FList->currentData().toString() : QString();
}

bool TEffectList::CustomChosen() const
{
    const int index = FList->currentIndex();
    return index >= 0 && index < FEffectCount && TEffectChoice(Entry()).IsCustom();
}

QString TEffectList::Entry() const
{
    return FList->currentData().toString();
}

bool TEffectList::Choose(const QString &AName)
{
    // An effect first: a voice of the same name comes after it in the list.
    const int index = FList->findData(AName);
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
    return {{}, TEffectChoice(Entry(), ARatePosition, ATempoPosition)};
}

QString TEffectList::Label() const
{
    return FList->currentText().replace(QLatin1Char('/'), QLatin1Char('-'));
}
