#include "gui/PreviewControl.h"

#include "gui/AppSession.h"
#include "gui/EffectList.h"
#include "gui/SoundListView.h"
#include "gui/UserDialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <algorithm>

namespace {

const QString PreviewCaption = QStringLiteral("Preview");
const QString StopPreviewCaption = QStringLiteral("Stop Preview");

} // namespace

TPreviewControl::TPreviewControl(QPushButton *AButton, TAppSession *ASession, TEffectList *AEffects, QSlider *ARate,
                                 QSlider *ATempo, TSoundListView *AList)
    : QObject(AButton)
    , FButton(AButton)
    , FSession(ASession)
    , FEffects(AEffects)
    , FRate(ARate)
    , FTempo(ATempo)
    , FList(AList)
{
    FitLongestCaption();
    // F5 anywhere in the window, whatever has the focus.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), FButton->window());
    connect(shortcut, &QShortcut::activated, this, &TPreviewControl::ButtonClick);
    connect(FButton, &QPushButton::clicked, this, &TPreviewControl::ButtonClick);
    connect(FEffects->List(), &QComboBox::currentIndexChanged, this, &TPreviewControl::SettingsChanged);
    connect(FRate, &QSlider::valueChanged, this, &TPreviewControl::SettingsChanged);
    connect(FTempo, &QSlider::valueChanged, this, &TPreviewControl::SettingsChanged);
    connect(FSession, &TAppSession::StateChanged, this, &TPreviewControl::ShowState);
    connect(FSession, &TAppSession::PreviewFailed, this, &TPreviewControl::ShowFailure);
    ShowState();
}

// As wide as "Stop Preview" needs, with the style's margins, so no caption touches the edges.
void TPreviewControl::FitLongestCaption()
{
    const QString shown = FButton->text();
    FButton->setText(StopPreviewCaption);
    const int needed = FButton->sizeHint().width();
    FButton->setText(shown);
    FButton->setFixedWidth(std::max(FButton->minimumWidth(), needed));
}

void TPreviewControl::ButtonClick()
{
    // F5 as well as the button: nothing while Play's or a batch's work is under way.
    if (!FSession->Ready())
        return;
    if (FSession->State() == TAppSession::TState::Previewing) {
        FSession->StopPreview();
        return;
    }
    const TSoundListModel *list = FList->SoundList();
    if (list->rowCount() == 0) {
        TUserDialogs::ShowMessage(QStringLiteral("No file selected!"), QStringLiteral("Warning"),
                                  TUserDialogs::IconWarning);
        return;
    }
    try {
        FSession->StartPreview(Input(), ChosenVoice());
    } catch (const EVoiceError &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
}

QString TPreviewControl::Input() const
{
    const TSoundListModel *list = FList->SoundList();
    const TSoundListModel::TRowId selected = FList->SelectedId();
    if (selected)
        return list->Path(selected);
    return list->rowCount() > 0 ? list->Path(list->IdAt(0)) : QString();
}

void TPreviewControl::SettingsChanged()
{
    // Nothing to switch while stopped; a voice is read when it is heard.
    if (FSession->State() != TAppSession::TState::Previewing)
        return;
    try {
        FSession->SwitchPreview(ChosenVoice());
    } catch (const EVoiceError &error) {
        // A saved voice that cannot be read is not heard as some other sound.
        FSession->StopPreview();
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
}

void TPreviewControl::ShowState()
{
    FButton->setText(FSession->State() == TAppSession::TState::Previewing ? StopPreviewCaption : PreviewCaption);
    FButton->setEnabled(FSession->Ready());
}

void TPreviewControl::ShowFailure()
{
    TUserDialogs::ShowMessage(QStringLiteral("Operation Failed!"), QStringLiteral("Error"), TUserDialogs::IconError);
}

TVoice TPreviewControl::ChosenVoice() const
{
    return FEffects->Chosen(FRate->value(), FTempo->value());
}
