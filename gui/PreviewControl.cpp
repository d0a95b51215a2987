/*
 * Wires the main window's Preview button, the F5 shortcut, the effect list and the rate and tempo
 * sliders to one TPreviewButton owned as MainWindow. A press reaches StartAsked, which picks the
 * input, builds the voice from the effect and both slider values, and starts the preview. Later
 * changes to any of those three controls reach SettingsChanged, which switches the voice of a
 * preview already playing. Voice errors show a message box on both paths, and a failed switch also
 * stops the preview.
 */
#include "gui/PreviewControl.h"

#include "gui/AppSession.h"
#include "gui/EffectList.h"
#include "gui/PreviewButton.h"
#include "gui/SoundListView.h"
#include "gui/UserDialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

TPreviewControl::TPreviewControl(QPushButton *AButton, TAppSession *ASession, TEffectList *AEffects, QSlider *ARate,
                                 QSlider *ATempo, TSoundListView *AList)
    : QObject(AButton)
    , FButton(new TPreviewButton(AButton, ASession, TAppSession::TPreviewOwner::MainWindow))
    , FEffects(AEffects)
    , FRate(ARate)
    , FTempo(ATempo)
    , FList(AList)
{
    // Done once, before any caption change, so the button keeps one width for both captions.
    FButton->FitLongestCaption();
    // F5 anywhere in the window, whatever has the focus.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), AButton->window());
    connect(shortcut, &QShortcut::activated, FButton, &TPreviewButton::Click);
    connect(FButton, &TPreviewButton::StartAsked, this, &TPreviewControl::StartAsked);
    connect(FButton, &TPreviewButton::Failed, this, &TPreviewControl::ShowFailure);
    connect(FEffects->List(), &QComboBox::currentIndexChanged, this, &TPreviewControl::SettingsChanged);
    connect(FRate, &QSlider::valueChanged, this, &TPreviewControl::SettingsChanged);
    connect(FTempo, &QSlider::valueChanged, this, &TPreviewControl::SettingsChanged);
}

void TPreviewControl::StartAsked()
{
    const TSoundListModel *list = FList->SoundList();
    // Input would be empty for an empty list, so the warning comes before anything is started.
    if (list->rowCount() == 0) {
        TUserDialogs::ShowMessage(QStringLiteral("No file selected!"), QStringLiteral("Warning"),
                                  TUserDialogs::IconWarning);
        return;
    }
    try {
        FButton->Start(Input(), ChosenVoice());
    } catch (const EVoiceError &error) {
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
}

QString TPreviewControl::Input() const
{
    const TSoundListModel *list = FList->SoundList();
    // A false id means no row is selected.
    const TSoundListModel::TRowId selected = FList->SelectedId();
    if (selected)
        return list->Path(selected);
    return list->rowCount() > 0 ? list->Path(list->IdAt(0)) : QString();
}

void TPreviewControl::SettingsChanged()
{
    // Nothing to switch while this window's preview is not playing; a voice is read when it is heard.
    if (!FButton->Playing())
        return;
    try {
        FButton->Switch(ChosenVoice());
    } catch (const EVoiceError &error) {
        // A saved voice that cannot be read is not heard as some other sound.
        FButton->Stop();
        TUserDialogs::ShowMessage(QString::fromUtf8(error.what()), QStringLiteral("Error"), TUserDialogs::IconError);
    }
}

void TPreviewControl::ShowFailure()
{
    TUserDialogs::ShowMessage(QStringLiteral("Operation Failed!"), QStringLiteral("Error"), TUserDialogs::IconError);
}

TVoice TPreviewControl::ChosenVoice() const
{
    // Both sliders are read at the moment of the call, so a switch carries whatever they show
    // then.
    return FEffects->Chosen(FRate->value(), FTempo->value());
}
