#pragma once

#include "effects/Voice.h"

#include <QObject>

class TAppSession;
class TEffectList;
class TPreviewButton;
class QPushButton;
class QSlider;
class TSoundListView;

// The window's Preview button (F5): has the session play the chosen effect on
// the selected file (the first one when none is), streamed while it is
// computed. Another effect or a moved slider goes on where the listener is.
// Writes no file and leaves the list's Status and Save alone. The caption and
// whether the button acts follow the session's state and the preview's owner.
class TPreviewControl : public QObject
{
    Q_OBJECT

public:
    TPreviewControl(QPushButton *AButton, TAppSession *ASession, TEffectList *AEffects, QSlider *ARate, QSlider *ATempo,
                    TSoundListView *AList);

    // The file a preview plays: the selected one, else the first; empty when
    // the list is.
    QString Input() const;

private:
    void StartAsked();
    void SettingsChanged();
    void ShowFailure();
    TVoice ChosenVoice() const;

    TPreviewButton *FButton;
    TEffectList *FEffects;
    QSlider *FRate;
    QSlider *FTempo;
    TSoundListView *FList;
};
