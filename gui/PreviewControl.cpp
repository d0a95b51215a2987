#include "gui/PreviewControl.h"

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

TPreviewControl::TPreviewControl(QPushButton *AButton, TEffectList *AEffects, QSlider *ARate, QSlider *ATempo,
                                 TSoundListView *AList)
    : QObject(AButton), FButton(AButton), FEffects(AEffects), FRate(ARate), FTempo(ATempo), FList(AList)
{
    FitLongestCaption();
    // F5 anywhere in the window, whatever has the focus.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), FButton->window());
    connect(shortcut, &QShortcut::activated, this, &TPreviewControl::ButtonClick);
    connect(FButton, &QPushButton::clicked, this, &TPreviewControl::ButtonClick);
    connect(FEffects->List(), &QComboBox::currentIndexChanged, this, &TPreviewControl::SettingsChanged);
    connect(FRate, &QSlider::valueChanged, this, &TPreviewControl::SettingsChanged);
    connect(FTempo, &QSlider::valueChanged, this, &TPreviewControl::SettingsChanged);
    connect(&FPlayer, &TPreviewPlayer::Finished, this, &TPreviewControl::ShowState);
    connect(&FPlayer, &TPreviewPlayer::Failed, this, &TPreviewControl::ShowFailure);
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

void TPreviewControl::Stop()
{
    FPlayer.Stop();
    ShowState();
}

void TPreviewControl::ButtonClick()
{
    if (FPlayer.IsPlaying()) {
        Stop();
        return;
    }
    const TSoundListModel *list = FList->SoundList();
    if (list->rowCount() == 0) {
        TUserDialogs::ShowMessage(QStringLiteral("No file selected!"), QStringLiteral("Warning"),
                                  TUserDialogs::IconWarning);
        return;
    }
    try {
        FPlayer.Start(Input(), ChosenVoice());
    } catch (const EVoiceError &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
    ShowState();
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
    if (!FPlayer.IsPlaying()) {
        ShowState();
        return;
    }
    try {
        FPlayer.SwitchEffect(ChosenVoice());
    } catch (const EVoiceError &error) {
        // A saved voice that cannot be read is not heard as some other sound.
        Stop();
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
    ShowState();
}

// Whatever ended the preview (its end, a failure found at once or reported
// later), the caption, and so what the button and F5 do next, is the player's.
void TPreviewControl::ShowState()
{
    FButton->setText(FPlayer.IsPlaying() ? StopPreviewCaption : PreviewCaption);
}

void TPreviewControl::ShowFailure()
{
    ShowState();
    TUserDialogs::ShowMessage(QStringLiteral("Operation Failed!"), QStringLiteral("Error"), TUserDialogs::IconError);
}

TVoice TPreviewControl::ChosenVoice() const
{
    return FEffects->Chosen(FRate->value(), FTempo->value());
}
