/*
 * A window of its own, deleted when it closes, for editing named voices: pitch, formant, denoise,
 * gain and an effect preset, with rate and tempo sliders that only the custom effect uses. Voice()
 * reads the controls into a TVoice, and ShowVoice does the reverse. Each change to a control runs
 * ControlsChanged, which updates the value labels, shows or hides the slider rows and hands the
 * running preview the new voice. The list of saved voices is read from TVoiceStore. Choosing a
 * voice loads it into the controls; saving and deleting refill the list and then call
 * TEffectList::VoicesChanged. Import and export move a voice between the controls and a file.
 */
#include "gui/VoicesForm.h"

#include "effects/EffectPresets.h"
#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "gui/CustomSliders.h"
#include "gui/DialogFolder.h"
#include "gui/EffectList.h"
#include "gui/PreviewButton.h"
#include "gui/UserDialogs.h"
#include "ui_VoicesForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace {

// Entry 0 of the effect box, and refused as a voice's name whatever its case.
const QString NoEffect = QStringLiteral("(none)");
// In TUserDialogs' "Text|patterns" form; NameFilters turns it into one Qt filter.
const QString VoiceFilter = QStringLiteral("Tonara Voice (*.voice)|*.voice");
const QString VoiceExtension = QStringLiteral("voice");

// The request that import and export share; import clears ofOverwritePrompt, since it opens an
// existing file.
TUserDialogs::TFileRequest VoiceFileRequest(const QString &AFileName)
{
    TUserDialogs::TFileRequest request;
    request.Filter = VoiceFilter;
    request.DefaultExt = VoiceExtension;
    request.Options = TUserDialogs::ofOverwritePrompt | TUserDialogs::ofHideReadOnly | TUserDialogs::ofEnableSizing;
    request.Folder = TDialogFolder::StartFolder();
    request.FileName = AFileName;
    return request;
}

void ShowError(const QString &AText)
{
    TUserDialogs::ShowMessage(AText, QStringLiteral("Error"), TUserDialogs::IconError);
}

} // namespace

TVoicesForm::TVoicesForm(QWidget *AMainWindow, TAppSession *ASession, std::function<QString()> APreviewInput)
    : QWidget(AMainWindow, Qt::Window)
    , FUi(std::make_unique<Ui::TVoicesForm>())
    , FPreviewInput(std::move(APreviewInput))
{
    FUi->setupUi(this);
    FPreview = new TPreviewButton(FUi->ButtonPreview, ASession, TAppSession::TPreviewOwner::VoicesWindow);
    setAttribute(Qt::WA_DeleteOnClose);
    // Index 0 is the no-effect entry; each preset follows with its Item as data, which Voice()
    // reads back and ShowVoice looks up with findData.
    FUi->ComboBoxEffect->addItem(NoEffect);
    for (const TEffectPreset &preset : EffectPresets())
        FUi->ComboBoxEffect->addItem(QString::fromUtf8(preset.Item), QString::fromUtf8(preset.Item));
    new TCustomSliders(FUi->TrackBarRate, FUi->LabelRateFactor, FUi->TrackBarTempo, FUi->LabelTempoFactor,
                       FUi->ButtonReset);
    FillVoices(QString());
    // Run once by hand so that the labels, the visible rows and the preview match the starting
    // values; the connections made below react only to later changes.
    ControlsChanged();
    for (QSlider *slider : {FUi->TrackBarPitch, FUi->TrackBarGain, FUi->TrackBarRate, FUi->TrackBarTempo})
        connect(slider, &QSlider::valueChanged, this, &TVoicesForm::ControlsChanged);
    for (QComboBox *choice : {FUi->ComboBoxFormant, FUi->ComboBoxDenoise, FUi->ComboBoxEffect})
        connect(choice, &QComboBox::currentIndexChanged, this, &TVoicesForm::ControlsChanged);
    connect(FUi->ListVoices, &QListWidget::itemSelectionChanged, this, &TVoicesForm::VoiceChosen);
    connect(FPreview, &TPreviewButton::StartAsked, this, &TVoicesForm::StartPreview);
    connect(FPreview, &TPreviewButton::Failed, this,
            [](const QString &AReason) { ShowError(QStringLiteral("The preview failed: ") + AReason); });
    connect(FUi->ButtonSave, &QPushButton::clicked, this, &TVoicesForm::ButtonSaveClick);
    connect(FUi->ButtonDelete, &QPushButton::clicked, this, &TVoicesForm::ButtonDeleteClick);
    connect(FUi->ButtonImport, &QPushButton::clicked, this, &TVoicesForm::ButtonImportClick);
    connect(FUi->ButtonExport, &QPushButton::clicked, this, &TVoicesForm::ButtonExportClick);
    connect(FUi->ButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

// The main window's preview plays on.
TVoicesForm::~TVoicesForm()
{
    // Stopped again here, as the form can be destroyed without going through closeEvent.
    FPreview->Stop();
}

void TVoicesForm::closeEvent(QCloseEvent *AEvent)
{
    FPreview->Stop();
    AEvent->accept();
}

TVoice TVoicesForm::Voice() const
{
    TVoice voice;
    voice.Stages.PitchSemitones = FUi->TrackBarPitch->value();
    // The combo indexes are taken as the enum values, so the item order in the form must follow
    // the enums' order; ShowVoice relies on the same.
    voice.Stages.Formant = TFormant(FUi->ComboBoxFormant->currentIndex());
    voice.Stages.Denoise = TDenoise(FUi->ComboBoxDenoise->currentIndex());
    voice.Stages.GainDb = FUi->TrackBarGain->value();
    // The preset behind the entry, whatever the entry reads.
    if (FUi->ComboBoxEffect->currentIndex() > 0)
        voice.Effect = TEffectChoice(FUi->ComboBoxEffect->currentData().toString());
    // Only "Custom" has sliders: any other effect keeps their starting positions.
    if (voice.Effect.IsCustom())
        voice.Effect = voice.Effect.WithPositions(FUi->TrackBarRate->value(), FUi->TrackBarTempo->value());
    return voice;
}

void TVoicesForm::ShowVoice(const TVoice &AVoice)
{
    FUi->TrackBarPitch->setValue(AVoice.Stages.PitchSemitones);
    FUi->ComboBoxFormant->setCurrentIndex(int(AVoice.Stages.Formant));
    FUi->ComboBoxDenoise->setCurrentIndex(int(AVoice.Stages.Denoise));
    // The slider goes by whole dB; a file may hold a fraction, which rounds.
    FUi->TrackBarGain->setValue(int(std::lround(AVoice.Stages.GainDb)));
    FUi->ComboBoxEffect->setCurrentIndex(
        AVoice.HasEffect() ? std::max(0, FUi->ComboBoxEffect->findData(AVoice.Effect.Item())) : 0);
    // The sliders are set even when the effect is not custom; their rows are hidden then.
    FUi->TrackBarRate->setValue(AVoice.Effect.RatePosition());
    FUi->TrackBarTempo->setValue(AVoice.Effect.TempoPosition());
}

QString TVoicesForm::NameRefusal(const QString &AName)
{
    if (AName.trimmed().isEmpty())
        return QStringLiteral("A voice needs a name.");
    // Blanks inside a name are allowed; " Deep" or "Deep " is refused.
    if (AName != AName.trimmed())
        return QStringLiteral("A voice's name cannot start or end with a blank.");
    if (std::any_of(AName.cbegin(), AName.cend(), [](QChar AChar) { return AChar.category() == QChar::Other_Control; }))
        return QStringLiteral("A voice's name cannot hold line breaks, tabs or other control characters.");
    // The effect lists show voices beside the effects: one name, one entry.
    for (const TEffectPreset &preset : EffectPresets())
        if (AName.compare(QString::fromUtf8(preset.Item), Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\" is the name of an effect: a voice needs a name of its own.").arg(AName);
    if (AName.compare(NoEffect, Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"%1\" cannot name a voice.").arg(AName);
    // An empty string means the name is acceptable.
    return QString();
}

void TVoicesForm::FillVoices(const QString &AChosen)
{
    QListWidget *list = FUi->ListVoices;
    // Blocks itemSelectionChanged, so that clearing and refilling the list does not run
    // VoiceChosen and load a voice over the controls.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(TVoiceStore().Names());
    // An exact, case-sensitive match; an empty AChosen or a name not in the store leaves nothing
    // selected and Delete disabled.
    const QList<QListWidgetItem *> chosen = list->findItems(AChosen, Qt::MatchExactly);
    if (!chosen.isEmpty())
        list->setCurrentItem(chosen.constFirst());
    FUi->ButtonDelete->setEnabled(!chosen.isEmpty());
}

QString TVoicesForm::ChosenName() const
{
    const QList<QListWidgetItem *> selected = FUi->ListVoices->selectedItems();
    return selected.isEmpty() ? QString() : selected.constFirst()->text();
}

void TVoicesForm::VoiceChosen()
{
    const QString name = ChosenName();
    FUi->ButtonDelete->setEnabled(!name.isEmpty());
    if (name.isEmpty())
        return;
    try {
        // Load comes before ShowVoice, so a voice that fails to load leaves the controls as they
        // were; each value ShowVoice changes runs ControlsChanged.
        ShowVoice(TVoiceStore().Load(name));
    } catch (const EVoiceError &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

// The values beside the sliders, the rows that apply, and a preview that goes
// on with the voice as it is now.
void TVoicesForm::ControlsChanged()
{
    const int pitch = FUi->TrackBarPitch->value();
    // 3 reads "+3 semitones", -2 reads "-2 semitones", and 0 reads "0 semitones".
    FUi->LabelPitchValue->setText(
        QStringLiteral("%1%2 semitones").arg(pitch > 0 ? QStringLiteral("+") : QString()).arg(pitch));
    FUi->LabelGainValue->setText(QStringLiteral("%1%2 dB")
                                     .arg(FUi->TrackBarGain->value() > 0 ? QStringLiteral("+") : QString())
                                     .arg(FUi->TrackBarGain->value()));
    // The formants only move with a pitch shift.
    FUi->ComboBoxFormant->setEnabled(pitch != 0);
    // Voice() reads the effect box, so the rows shown follow the preset that is chosen now.
    const TVoice voice = Voice();
    const bool custom = voice.Effect.IsCustom();
    for (QWidget *widget : {static_cast<QWidget *>(FUi->LabelRate), static_cast<QWidget *>(FUi->TrackBarRate),
                            static_cast<QWidget *>(FUi->LabelRateFactor), static_cast<QWidget *>(FUi->LabelTempo),
                            static_cast<QWidget *>(FUi->TrackBarTempo), static_cast<QWidget *>(FUi->LabelTempoFactor),
                            static_cast<QWidget *>(FUi->ButtonReset)})
        widget->setVisible(custom);
    FPreview->Switch(voice);
}

void TVoicesForm::StartPreview()
{
    // No callback or an empty path gives the warning, and no preview starts.
    const QString input = FPreviewInput ? FPreviewInput() : QString();
    if (input.isEmpty()) {
        TUserDialogs::ShowMessage(QStringLiteral("Add a sound file to the main window's list to hear the voice on."),
                                  QStringLiteral("Warning"), TUserDialogs::IconWarning);
        return;
    }
    FPreview->Start(input, Voice());
}

void TVoicesForm::ButtonSaveClick()
{
    SaveAs(ChosenName());
}

// Asks a name (AProposedName to start with) and keeps the voice as the controls
// shape it under it; a bad name or a refused replacement keeps everything as it was.
void TVoicesForm::SaveAs(const QString &AProposedName)
{
    QString name = AProposedName;
    if (!TUserDialogs::AskText(this, QStringLiteral("Save Voice"), QStringLiteral("Name of the voice:"), name))
        return;
    if (const QString refusal = NameRefusal(name); !refusal.isEmpty()) {
        TUserDialogs::ShowMessage(refusal, QStringLiteral("Warning"), TUserDialogs::IconWarning);
        return;
    }
    const TVoiceStore store;
    // Saving over the voice that is chosen now needs no question; any other voice already stored
    // under the name needs a Yes.
    if (store.Contains(name) && name != ChosenName()
        && !TUserDialogs::AskYesNo(QStringLiteral("There is a voice \"%1\" already.\n\nReplace it?").arg(name),
                                   QStringLiteral("Confirm")))
        return;
    try {
        // On failure, the list stays as it was and VoicesChanged is not called.
        store.Save(name, Voice());
    } catch (const EVoiceError &error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    // The refill selects the saved name with its signals blocked, so the voice is not loaded back
    // over the controls.
    FillVoices(name);
    TEffectList::VoicesChanged();
}

void TVoicesForm::ButtonDeleteClick()
{
    const QString name = ChosenName();
    if (name.isEmpty()
        || !TUserDialogs::AskYesNo(QStringLiteral("Delete the voice \"%1\"?").arg(name), QStringLiteral("Confirm")))
        return;
    // The list is refilled with nothing selected even when the removal fails.
    if (!TVoiceStore().Remove(name))
        ShowError(QStringLiteral("The voice \"%1\" cannot be deleted.").arg(name));
    FillVoices(QString());
    TEffectList::VoicesChanged();
}

// A voice file's voice shows in the controls, then is saved under a name the
// user confirms (the file's own to start with).
void TVoicesForm::ButtonImportClick()
{
    TUserDialogs::TFileRequest request = VoiceFileRequest(QString());
    request.Options &= ~TUserDialogs::ofOverwritePrompt;
    if (!TUserDialogs::OpenFileName(this, request))
        return;
    // Called before the file is read, so it happens even when the file cannot be read.
    TDialogFolder::Remember(request.FileName);
    TVoice voice;
    try {
        voice = VoiceFile::Read(request.FileName);
    } catch (const EVoiceError &error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    {
        // The list's choice no longer describes what the controls show.
        const QSignalBlocker quiet(FUi->ListVoices);
        // Left with no selection, ChosenName is empty, so SaveAs asks before it replaces any
        // stored voice of the proposed name.
        FUi->ListVoices->clearSelection();
    }
    ShowVoice(voice);
    // For "My.Deep.voice" the proposed name is "My.Deep"; cancelling the name leaves the imported
    // voice in the controls, unsaved.
    SaveAs(QFileInfo(request.FileName).completeBaseName());
}

void TVoicesForm::ButtonExportClick()
{
    QString name = ChosenName().isEmpty() ? QStringLiteral("Voice") : ChosenName();
    TUserDialogs::TFileRequest request =
        VoiceFileRequest(name.replace(QLatin1Char('/'), QLatin1Char('-')) + QLatin1Char('.') + VoiceExtension);
    if (!TUserDialogs::SaveFileName(this, request))
        return;
    TDialogFolder::Remember(request.FileName);
    try {
        // Writes the voice as the controls show it, so changes that were never saved are exported
        // too.
        VoiceFile::Write(request.FileName, Voice());
    } catch (const EVoiceError &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}
