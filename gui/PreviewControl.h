#pragma once

#include "audio/PreviewPlayer.h"

#include <QObject>

class TEffectList;
class QPushButton;
class QSlider;
class TSoundListView;

// The window's Preview button (F5): plays the chosen effect on the selected
// file (the first one when none is), streamed while it is computed. Another
// effect or a moved slider goes on where the listener is. Writes no file and
// leaves the list's Status and Save alone.
class TPreviewControl : public QObject
{
    Q_OBJECT

public:
    TPreviewControl(QPushButton *AButton, TEffectList *AEffects, QSlider *ARate, QSlider *ATempo, TSoundListView *AList);

    void Stop();
    bool IsPlaying() const { return FPlayer.IsPlaying(); }
    TPreviewPlayer &Player() { return FPlayer; }
    // The file a preview plays: the selected one, else the first; empty when
    // the list is.
    QString Input() const;

private:
    void FitLongestCaption();
    void ButtonClick();
    void SettingsChanged();
    void ShowState();
    void ShowFailure();
    TVoice ChosenVoice() const;

    QPushButton *FButton;
    TEffectList *FEffects;
    QSlider *FRate;
    QSlider *FTempo;
    TSoundListView *FList;
    TPreviewPlayer FPlayer;
};
