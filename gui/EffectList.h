#pragma once

#include "effects/Voice.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;

// An effect list that offers, below a separator after the effects, the voices
// the user saved. Every such list follows the saved voices as they change; a
// chosen voice that goes leaves the list on its fallback effect. What an entry
// stands for is kept behind it, so its shown text (a translation, a voice that
// happens to be called like an effect) never decides what runs.
class TEffectList : public QObject
{
    Q_OBJECT

public:
    // Fills AList with AEffects (as the effect list spells them) and the saved
    // voices; AFallback is the effect chosen when a chosen voice goes.
    TEffectList(QComboBox *AList, const QStringList &AEffects, const QString &AFallback);
    ~TEffectList() override;

    QComboBox *List() const { return FList; }
    // The saved voice chosen, or empty when an effect is.
    QString VoiceName() const;
    // Whether the effect chosen is "Custom" (a saved voice never is): its
    // sliders apply.
    bool CustomChosen() const;
    // The chosen entry as Choose takes it back: the effect's name as the
    // presets spell it, or the voice's name.
    QString Entry() const;
    // Chooses the entry AName (as Entry gives it): a saved voice when no effect
    // is named so. False (nothing changed) when there is neither.
    bool Choose(const QString &AName);

    // The chosen effect with the Custom sliders' positions, or the chosen saved
    // voice as it is saved now (raises EVoiceError when it cannot be read).
    TVoice Chosen(int ARatePosition, int ATempoPosition) const;
    // What the chosen entry is called in file names: its text, '/' made '-'.
    QString Label() const;

    // Every effect list reads the saved voices again.
    static void VoicesChanged();

private:
    void FillVoices();

    QComboBox *FList;
    int FEffectCount;
    QString FFallback;
};
