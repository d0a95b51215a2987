/*
 * Binds one QPushButton to the session's single preview on behalf of one owner. Presses go through
 * Click, which either stops this owner's preview or emits StartAsked, and the session's
 * StateChanged redraws the caption and enabled state through ShowState. Starting and switching are
 * passed straight to the session with the owner attached. A session-wide PreviewFailed is passed
 * on as Failed only when it names this owner.
 */
#include "gui/PreviewButton.h"

#include <QPushButton>
#include <algorithm>

namespace {

const QString PreviewCaption = QStringLiteral("Preview");
const QString StopPreviewCaption = QStringLiteral("Stop Preview");

} // namespace

// Parented to the button, so this object is deleted along with the button.
TPreviewButton::TPreviewButton(QPushButton *AButton, TAppSession *ASession, TAppSession::TPreviewOwner AOwner)
    : QObject(AButton)
    , FButton(AButton)
    , FSession(ASession)
    , FOwner(AOwner)
{
    connect(FButton, &QPushButton::clicked, this, &TPreviewButton::Click);
    connect(FSession, &TAppSession::StateChanged, this, &TPreviewButton::ShowState);
    connect(FSession, &TAppSession::PreviewFailed, this,
            [this](TAppSession::TPreviewOwner AOwner, const QString &AReason) {
                // The session has one failure signal for every owner, and failures of other
                // windows' previews are not this button's to report.
                if (AOwner == FOwner)
                    emit Failed(AReason);
            });
    // Sets the first caption and enabled state now, because StateChanged only reports later
    // changes.
    ShowState();
}

void TPreviewButton::FitLongestCaption()
{
    const QString shown = FButton->text();
    FButton->setText(StopPreviewCaption);
    // Measured with the longer caption shown and then put back, so the fixed width never changes
    // as the caption flips, and it never drops below a minimum width already set.
    const int needed = FButton->sizeHint().width();
    FButton->setText(shown);
    FButton->setFixedWidth(std::max(FButton->minimumWidth(), needed));
}

void TPreviewButton::Click()
{
    // Nothing while Play's or a batch's work is under way.
    if (!FSession->Ready())
        return;
    if (Playing())
        Stop();
    else
        emit StartAsked();
}

void TPreviewButton::Stop()
{
    // The Playing check keeps a press or F5 from stopping another window's preview through the
    // session.
    if (Playing())
        FSession->StopPreview();
}

void TPreviewButton::Start(const QString &AInput, const TVoice &AVoice)
{
    FSession->StartPreview(FOwner, AInput, AVoice);
}

void TPreviewButton::Switch(const TVoice &AVoice)
{
    FSession->SwitchPreview(FOwner, AVoice);
}

void TPreviewButton::ShowState()
{
    FButton->setText(Playing() ? StopPreviewCaption : PreviewCaption);
    FButton->setEnabled(FSession->Ready());
}
