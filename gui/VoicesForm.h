#pragma once

#include "effects/Voice.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TVoicesForm;
}
class TAppSession;
class TPreviewButton;

// The voices window: shapes a voice with its pitch, formant, noise suppression,
// gain and optional effect, plays it on a file of the main window's list as it
// is shaped (through the main window's session, so one sound is heard at a
// time across the windows), and keeps it under a name (the effect lists offer it from then
// on), deletes saved voices, and exchanges them as voice files.
class TVoicesForm : public QWidget
{
    Q_OBJECT

public:
    // ASession plays the preview; APreviewInput gives the file it plays, empty when there is none.
    TVoicesForm(QWidget *AMainWindow, TAppSession *ASession, std::function<QString()> APreviewInput);
    ~TVoicesForm() override;

    // The voice as the controls shape it, and the controls set to AVoice.
    TVoice Voice() const;
    void ShowVoice(const TVoice &AVoice);

    // Why AName cannot name a saved voice, or empty when it can.
    static QString NameRefusal(const QString &AName);

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void FillVoices(const QString &AChosen);
    QString ChosenName() const;
    void VoiceChosen();
    void ControlsChanged();
    void StartPreview();
    void ButtonSaveClick();
    void ButtonDeleteClick();
    void ButtonImportClick();
    void ButtonExportClick();
    void SaveAs(const QString &AProposedName);

    std::unique_ptr<Ui::TVoicesForm> FUi;
    std::function<QString()> FPreviewInput;
    TPreviewButton *FPreview;
};
