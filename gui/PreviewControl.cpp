#include "gui/PreviewControl.h"

#include "gui/CustomSliders.h"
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

TPreviewControl::TPreviewControl(QPushButton *AButton, QComboBox *AEffects, QSlider *ARate, QSlider *ATempo,
                                 TSoundListView *AList)
    : QObject(AButton), FButton(AButton), FEffects(AEffects), FRate(ARate), FTempo(ATempo), FList(AList)
{
    FitLongestCaption();
    // F5 anywhere in the window, whatever has the focus.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), FButton->window());
    connect(shortcut, &QShortcut::activated, this, &TPreviewControl::ButtonClick);
    connect(FButton, &QPushButton::clicked, this, &TPreviewControl::ButtonClick);
    connect(FEffects, &QComboBox::currentIndexChanged, this, &TPreviewControl::SettingsChanged);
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
    const TSoundListModel::TRowId selected = FList->SelectedId();
    FPlayer.Start(list->Path(selected ? selected : list->IdAt(0)), ChosenVoice());
    ShowState();
}

void TPreviewControl::SettingsChanged()
{
    FPlayer.SwitchEffect(ChosenVoice());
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
    return {{}, ChosenEffect(FEffects, FRate, FTempo)};
}
