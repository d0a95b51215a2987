#pragma once

#include "gui/AppSession.h"

#include <QObject>

class QPushButton;

// A window's Preview button over the session's one preview: reads "Stop
// Preview" while this window's preview plays, else "Preview", and is greyed
// while Play's or a batch's work is under way. A press stops this window's
// preview, or asks the window for one (StartAsked), which then ends any other.
class TPreviewButton : public QObject
{
    Q_OBJECT

public:
    TPreviewButton(QPushButton *AButton, TAppSession *ASession, TAppSession::TPreviewOwner AOwner);

    // As wide as "Stop Preview" needs, with the style's margins, so no caption touches the edges.
    void FitLongestCaption();
    // What a press does; F5 as well as the button.
    void Click();
    // This window's preview plays.
    bool Playing() const { return FSession->Previewing(FOwner); }
    void Start(const QString &AInput, const TVoice &AVoice);
    // This window's preview goes on with AVoice; nothing while it does not play.
    void Switch(const TVoice &AVoice);
    // Ends this window's preview; another window's plays on.
    void Stop();

signals:
    void StartAsked();
    // This window's preview could not be played; AReason is the tool's or the sound output's.
    void Failed(const QString &AReason);

private:
    void ShowState();

    QPushButton *FButton;
    TAppSession *FSession;
    TAppSession::TPreviewOwner FOwner;
};
