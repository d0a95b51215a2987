// The voices window, opened from the main window's File menu: voices shaped,
// saved, deleted, exported and imported, and a saved voice chosen in the Filter
// list and played, with the real ffmpeg.

#include "gui/VoicesForm.h"

#include "effects/EffectPresets.h"
#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "gui/AppForm.h"
#include "gui/EffectList.h"
#include "gui/UserDialogs.h"
#include "identity/AppIdentity.h"
#include "process/ProcessRunner.h"
#include "support/CaseName.h"
#include "support/EffectPitch.h"
#include "support/ListRows.h"
#include "support/RecordedMessage.h"
#include "support/TestConfigFolder.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

const int EffectCount = int(EffectPresets().size());

class VoicesFormTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TTestConfigFolder::Create(); }
    static void TearDownTestSuite() { TTestConfigFolder::Remove(); }

    void SetUp() override
    {
        // Each test points XDG_DATA_HOME at its own empty temporary folder before the main window
        // opens, so voices saved by one test are never seen by another.
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        // Cleared right after XDG_DATA_HOME changes, and cleared again in the restart test before
        // the window is rebuilt.
        AppDataFolder.clear();
        // Message boxes are recorded rather than shown, so tests can check how many came and their
        // text, caption and icon.
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &ACaption, int AIcon) {
            FMessages.append({AText, ACaption, AIcon});
        });
        // The name box records the text it offered, then answers with the next queued name. With
        // an empty queue it answers false, as Cancel would, so each Save consumes exactly one
        // queued name.
        TUserDialogs::SetTextAnswer([this](const QString &, QString &AText) {
            FNamesProposed << AText;
            if (FNames.isEmpty())
                return false; // Cancel
            AText = FNames.takeFirst();
            return true;
        });
        // File dialogs take the next queued path in order and cancel when none is left. The first
        // argument is ignored, so open and save dialogs share one queue.
        TUserDialogs::SetFileAnswer([this](bool, TUserDialogs::TFileRequest &ARequest) {
            if (FFiles.isEmpty())
                return false;
            ARequest.FileName = FFiles.takeFirst();
            return true;
        });
        // Every yes/no question is answered true, so no step waits on a choice.
        TUserDialogs::SetQuestionAnswer([](const QString &, const QString &) { return true; });
        // Opened last, once the data folder and every dialog hook are in place.
        OpenMainWindow();
    }

    void TearDown() override
    {
        // The window goes first, while the hooks still capture this fixture. The hooks are then
        // emptied so a later test never reaches this one's queues.
        FForm.reset();
        TUserDialogs::SetMessageAnswer({});
        TUserDialogs::SetTextAnswer({});
        TUserDialogs::SetFileAnswer({});
        TUserDialogs::SetQuestionAnswer({});
        qunsetenv("XDG_DATA_HOME");
    }

    void OpenMainWindow()
    {
        FForm = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
        FForm->show();
        // Waits until the window is exposed, so the mouse clicks sent later reach a mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    }

    template <typename T> static T *Child(QObject *AParent, const char *AName)
    {
        // Searches recursively by object name. A missing child is reported by its name as a
        // non-fatal failure, and null is returned.
        T *child = AParent->findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }

    // File > Voices...
    TVoicesForm *OpenVoices() const
    {
        // "Voices1" is the File > Voices... action. The form it shows is found by type among the
        // main window's children.
        Child<QAction>(FForm.get(), "Voices1")->trigger();
        auto *form = FForm->findChild<TVoicesForm *>();
        EXPECT_TRUE(form && form->isVisible());
        return form;
    }

    static void Click(TVoicesForm *AForm, const char *AButton)
    {
        // QTest sends a real press and release, so the button's clicked handler runs as it would
        // for a user.
        QTest::mouseClick(Child<QPushButton>(AForm, AButton), Qt::LeftButton);
    }

    // Save with AName typed as the voice's name.
    void Save(TVoicesForm *AForm, const QString &AName)
    {
        // Queued before the click because the name box is only asked during the click. If the form
        // never asks, the name stays queued.
        FNames << AName;
        Click(AForm, "ButtonSave");
    }

    // "ComboBox1" is the main window's Filter list.
    QComboBox *Filter() const { return Child<QComboBox>(FForm.get(), "ComboBox1"); }

    // The Filter list's entries after the effects, the separator as "-".
    QStringList VoiceEntries() const
    {
        QStringList entries;
        // Starts at EffectCount because the presets come first. Separators carry "separator" in
        // AccessibleDescriptionRole, which is how QComboBox marks them. One saved voice therefore
        // reads {"-", "My voice"}.
        for (int i = EffectCount; i < Filter()->count(); ++i)
            entries << (Filter()->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                            ? QStringLiteral("-")
                            : Filter()->itemText(i));
        return entries;
    }

    // Play on the two tones with what the Filter list has chosen; the result
    // is in the work file once the row reads "Complete".
    void PlayTwoTones()
    {
        const QString input = FFolder.filePath(QStringLiteral("two tones.wav"));
        // The input is written into FFolder, which is removed with the fixture.
        ASSERT_TRUE(EffectPitch::MakeTwoTones(input));
        FForm->OpenSoundFiles({input});
        QTest::mouseClick(Child<QPushButton>(FForm.get(), "ButtonPlay"), Qt::LeftButton);
        auto *list = Child<QAbstractItemView>(FForm.get(), "ListView1");
        // Waits for both conditions: the runner idle and row 0's status no longer "Processing...".
        // The wait lasts at most 60000 ms, enough for the real ffmpeg run.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !Child<TProcessRunner>(FForm.get(), "ProcessRunner1")->IsRunning()
                       && CellText(list, 0, 1) != QStringLiteral("Processing...");
            },
            60000));
        // On failure the row's tooltip is printed, which gives the status's detail.
        ASSERT_EQ(CellText(list, 0, 1), QStringLiteral("Complete"))
            << CellText(list, 0, 1, Qt::ToolTipRole).toStdString();
    }

    // Names in the voices window's list, in its display order.
    static QStringList Listed(TVoicesForm *AForm)
    {
        QStringList names;
        auto *list = Child<QListWidget>(AForm, "ListVoices");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    // Data home for this test's voices only.
    QTemporaryDir FData;
    QTemporaryDir FFolder; // inputs and exported files
    std::unique_ptr<TAppForm> FForm;
    // Every message box shown, in order.
    QList<TMessage> FMessages;
    QStringList FNames;         // answers to the name box, in order
    QStringList FNamesProposed; // what the name box offered
    QStringList FFiles;         // answers to the file dialogs, in order
};

// A voice's pitch shift and effect, and the pitches of the two-tone input's
// halves after it.
struct TVoiceCase
{
    // Used only to name the instantiated test.
    const char *Name;
    int Pitch;
    const char *Effect; // "" for none
    // Expected pitch of the first half after the voice. The cases agree on input halves of 440 and
    // 880 Hz: up 12 gives 880 and 1760, while down 12 and reversed gives 220 and 440 played
    // backwards, that is 440 then 220.
    double FirstHz;
    double SecondHz;
};

// Makes gtest print a failing case by its name instead of its bytes.
void PrintTo(const TVoiceCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class SavedVoiceInTheFilterList : public VoicesFormTest, public ::testing::WithParamInterface<TVoiceCase>
{};

TEST_P(SavedVoiceInTheFilterList, PlaysWithItsPitchAndEffect)
{
    TVoicesForm *form = OpenVoices();
    Child<QSlider>(form, "TrackBarPitch")->setValue(GetParam().Pitch);
    auto *effects = Child<QComboBox>(form, "ComboBoxEffect");
    // An empty Effect leaves the window's effect choice untouched.
    if (*GetParam().Effect)
        effects->setCurrentText(QString::fromUtf8(GetParam().Effect));
    Save(form, QStringLiteral("My voice"));
    // Fatal, so a refused save never goes on to play. gtest builds the streamed text only on
    // failure, so constFirst is never called on an empty list.
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.constFirst().Text.toStdString();
    // The separator appears only once a voice exists.
    EXPECT_EQ(VoiceEntries(), (QStringList{"-", "My voice"}));
    EXPECT_EQ(Listed(form), QStringList{"My voice"});

    Filter()->setCurrentText(QStringLiteral("My voice"));
    ASSERT_NO_FATAL_FAILURE(PlayTwoTones());
    // Measures the dominant pitch of each half of the work file written by the run.
    const auto [first, second] = EffectPitch::HalvesHz(WorkFile());
    EXPECT_NEAR(first, GetParam().FirstHz, EffectPitch::ToleranceHz);
    EXPECT_NEAR(second, GetParam().SecondHz, EffectPitch::ToleranceHz);
}

// CaseName turns each case's Name into the test name.
INSTANTIATE_TEST_SUITE_P(Voices, SavedVoiceInTheFilterList,
                         ::testing::Values(TVoiceCase{"OctaveUp", 12, "", 880, 1760},
                                           TVoiceCase{"OctaveDownReversed", -12, "Reverse", 440, 220}),
                         CaseName<TVoiceCase>);

// A Filter list entry that reads otherwise than what it stands for.
struct TEntryCase
{
    const char *Name;
    bool VoiceCalledCustom; // else the "Custom" effect reads in another language
    bool CustomRows;        // the Rate and Tempo rows show
};

void PrintTo(const TEntryCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class FilterEntry : public VoicesFormTest, public ::testing::WithParamInterface<TEntryCase>
{};

// Both entries raise the two tones an octave: the voice by its pitch, "Custom"
// by doubling the rate with the tempo halved, which keeps the length.
TEST_P(FilterEntry, RunsWhatItStandsForWhateverItReads)
{
    // Index in the Filter list of the entry to choose.
    int entry = 0;
    if (GetParam().VoiceCalledCustom) {
        // Only a voice file put there by hand can be called like an effect.
        TVoiceStore().Save(QStringLiteral("Custom"), TVoice{{12, TFormant::Keep, TDenoise::Off, 0}, {}});
        // Makes the Filter list reread the store, so the new voice appears as its last entry.
        TEffectList::VoicesChanged();
        entry = Filter()->count() - 1;
    } else {
        entry = Filter()->findText(QStringLiteral("Custom"));
        // Only the visible text changes. The entry must still act as the Custom effect and show
        // its rows.
        Filter()->setItemText(entry, QStringLiteral("Personnalis\u00e9"));
    }
    Filter()->setCurrentIndex(entry);
    // Panel3 and Panel4 are the Rate and Tempo rows. They must follow what the entry stands for,
    // not its text.
    EXPECT_EQ(Child<QWidget>(FForm.get(), "Panel3")->isVisible(), GetParam().CustomRows);
    EXPECT_EQ(Child<QWidget>(FForm.get(), "Panel4")->isVisible(), GetParam().CustomRows);
    if (GetParam().CustomRows) {
        // The doubled rate and halved tempo described above the test, set through the rows only
        // the Custom effect shows.
        Child<QSlider>(FForm.get(), "TrackBar1")->setValue(20);
        Child<QSlider>(FForm.get(), "TrackBar2")->setValue(1);
    }
    ASSERT_NO_FATAL_FAILURE(PlayTwoTones());
    // Checked after the run, since a refusal would appear as a message box rather than a failed
    // row.
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.constFirst().Text.toStdString();
    const auto [first, second] = EffectPitch::HalvesHz(WorkFile());
    EXPECT_NEAR(first, 880, EffectPitch::ToleranceHz);
    EXPECT_NEAR(second, 1760, EffectPitch::ToleranceHz);
}

INSTANTIATE_TEST_SUITE_P(Entries, FilterEntry,
                         ::testing::Values(TEntryCase{"VoiceCalledCustom", true, false},
                                           TEntryCase{"TranslatedCustom", false, true}),
                         CaseName<TEntryCase>);

// A name the voices window refuses, and what it is.
struct TBadName
{
    // Test name only; Text is what is typed.
    const char *Name;
    const char *Text;
};

void PrintTo(const TBadName &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class BadVoiceName : public VoicesFormTest, public ::testing::WithParamInterface<TBadName>
{};

TEST_P(BadVoiceName, IsRefusedWithAMessageAndNothingIsSaved)
{
    const QString name = QString::fromUtf8(GetParam().Text);
    TVoicesForm *form = OpenVoices();
    Save(form, name);
    // Exactly one box: the refusal, with no later box for a save.
    ASSERT_EQ(FMessages.size(), 1);
    // The expected text comes from the form's own NameRefusal. The non-empty check stops two empty
    // strings from passing as equal.
    EXPECT_EQ(FMessages[0].Text, TVoicesForm::NameRefusal(name));
    EXPECT_FALSE(FMessages[0].Text.isEmpty());
    EXPECT_EQ(FMessages[0].Icon, TUserDialogs::IconWarning);
    EXPECT_TRUE(TVoiceStore().Names().isEmpty());
    EXPECT_TRUE(Listed(form).isEmpty());
    // A refused name adds nothing to the Filter list, not even the separator.
    EXPECT_EQ(Filter()->count(), EffectCount);
}

INSTANTIATE_TEST_SUITE_P(Names, BadVoiceName,
                         ::testing::Values(TBadName{"Empty", ""}, TBadName{"Blanks", "   "},
                                           TBadName{"AnEffectsInOtherCase", "robot"}, TBadName{"Custom", "Custom"},
                                           TBadName{"LineBreak", "two\nlines"}, TBadName{"LeadingBlank", " lead"}),
                         CaseName<TBadName>);

TEST_F(VoicesFormTest, AVoiceTooLongForAFileNameIsRefusedWithAMessage)
{
    TVoicesForm *form = OpenVoices();
    // 300 characters, refused for length and not by the name rules, so only "too long" in the text
    // is checked.
    Save(form, QString(300, QLatin1Char('x')));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].Text.contains(QStringLiteral("too long"))) << FMessages[0].Text.toStdString();
    EXPECT_TRUE(TVoiceStore().Names().isEmpty());
}

TEST_F(VoicesFormTest, AMalformedImportNamesItsLineAndKeepsTheList)
{
    TVoicesForm *form = OpenVoices();
    Save(form, QStringLiteral("Kept"));
    const QString bad = FFolder.filePath(QStringLiteral("bad.voice"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Tonara voice 1\npitch=3\nformant=sideways\n");
    file.close();
    FFiles << bad;
    Click(form, "ButtonImport");
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].Text.contains(QStringLiteral("line 3"))) << FMessages[0].Text.toStdString();
    EXPECT_TRUE(FMessages[0].Text.contains(bad)) << FMessages[0].Text.toStdString();
    EXPECT_EQ(FMessages[0].Icon, TUserDialogs::IconError);
    // The single offered name is Kept's. The malformed file is read and rejected before any name
    // is asked for it.
    EXPECT_EQ(FNamesProposed.size(), 1) << "a name was asked for the malformed voice";
    EXPECT_EQ(TVoiceStore().Names(), QStringList{"Kept"});
    EXPECT_EQ(Listed(form), QStringList{"Kept"});
    EXPECT_EQ(VoiceEntries(), (QStringList{"-", "Kept"}));
}

TEST_F(VoicesFormTest, AnExportedVoiceImportsAsTheSameVoice)
{
    TVoicesForm *form = OpenVoices();
    // Every field differs from a blank voice, so a field lost on export or import would show.
    const TVoice shaped{{-4, TFormant::Shift, TDenoise::Strong, 3}, TEffectChoice(QStringLiteral("Custom"), 12, 4)};
    form->ShowVoice(shaped);
    // Shown and read back first, so the export starts from exactly the shaped voice.
    ASSERT_EQ(form->Voice(), shaped);
    const QString exported = FFolder.filePath(QStringLiteral("deep.voice"));
    FFiles << exported;
    Click(form, "ButtonExport");
    EXPECT_EQ(VoiceFile::Read(exported), shaped);

    // The form is cleared, so the imported voice can only come from the file.
    form->ShowVoice({});
    FFiles << exported;
    FNames << QStringLiteral("Deep");
    Click(form, "ButtonImport");
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.constFirst().Text.toStdString();
    // The file's base name "deep" is offered, and the queued answer "Deep" replaces it.
    EXPECT_EQ(FNamesProposed.constLast(), QStringLiteral("deep")) << "the file's name is proposed";
    EXPECT_EQ(TVoiceStore().Load(QStringLiteral("Deep")), shaped);
    EXPECT_EQ(VoiceEntries(), (QStringList{"-", "Deep"}));
}

TEST_F(VoicesFormTest, DeletingTheChosenVoiceFallsBackToTheDefaultEffect)
{
    TVoicesForm *form = OpenVoices();
    Save(form, QStringLiteral("Custom voice"));
    Save(form, QStringLiteral("Other"));
    Filter()->setCurrentText(QStringLiteral("Custom voice"));
    ASSERT_EQ(Filter()->currentText(), QStringLiteral("Custom voice"));
    auto *list = Child<QListWidget>(form, "ListVoices");
    list->setCurrentItem(list->findItems(QStringLiteral("Custom voice"), Qt::MatchExactly).constFirst());
    Click(form, "ButtonDelete");
    EXPECT_EQ(Listed(form), QStringList{"Other"});
    EXPECT_EQ(VoiceEntries(), (QStringList{"-", "Other"}));
    // Deleting the voice the Filter list had chosen moves the choice to DefaultEffectIndex.
    EXPECT_EQ(Filter()->currentIndex(), DefaultEffectIndex);

    // The other voice, chosen, stays chosen when the list changes around it.
    Filter()->setCurrentText(QStringLiteral("Other"));
    Save(form, QStringLiteral("Another"));
    // Saving rebuilds the Filter list, yet the chosen voice is kept by name.
    EXPECT_EQ(Filter()->currentText(), QStringLiteral("Other"));
    list->setCurrentItem(list->findItems(QStringLiteral("Other"), Qt::MatchExactly).constFirst());
    Click(form, "ButtonDelete");
    EXPECT_EQ(VoiceEntries(), (QStringList{"-", "Another"}));
    // A second deletion of the chosen voice falls back the same way.
    EXPECT_EQ(Filter()->currentIndex(), DefaultEffectIndex);
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(VoicesFormTest, SavedVoicesAreThereAfterARestart)
{
    TVoicesForm *form = OpenVoices();
    Child<QSlider>(form, "TrackBarPitch")->setValue(7);
    Save(form, QStringLiteral("Stays"));
    // Only the window goes; XDG_DATA_HOME still points at FData, so the saved file remains.
    FForm.reset();
    // Cleared as in SetUp before the rebuilt window reads its folder.
    AppDataFolder.clear();
    OpenMainWindow();
    EXPECT_EQ(VoiceEntries(), (QStringList{"-", "Stays"}));
    form = OpenVoices();
    EXPECT_EQ(Listed(form), QStringList{"Stays"});
    auto *list = Child<QListWidget>(form, "ListVoices");
    // Choosing the row loads the stored voice into the controls, so the slider must read the saved
    // 7.
    list->setCurrentItem(list->item(0));
    EXPECT_EQ(Child<QSlider>(form, "TrackBarPitch")->value(), 7);
}

// A saved voice is read when it is used: one spoilt since it was listed is named
// in a box, and nothing runs.
TEST_F(VoicesFormTest, PlayWithASavedVoiceSpoiltSinceRunsNothingAndSaysWhy)
{
    Save(OpenVoices(), QStringLiteral("Spoilt"));
    QFile file(TVoiceStore().PathOf(QStringLiteral("Spoilt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Overwritten after the save, so the Filter list still lists it while its second line is
    // rejected on reading.
    file.write("Tonara voice 1\npitch=99\n");
    file.close();
    const QString input = FFolder.filePath(QStringLiteral("two tones.wav"));
    ASSERT_TRUE(EffectPitch::MakeTwoTones(input));
    FForm->OpenSoundFiles({input});
    Filter()->setCurrentText(QStringLiteral("Spoilt"));
    auto *play = Child<QPushButton>(FForm.get(), "ButtonPlay");
    // The voice is read on this click, so the refusal comes before anything starts.
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].Text.contains(QStringLiteral("line 2"))) << FMessages[0].Text.toStdString();
    // Nothing ran: the button still reads Play, the runner is idle and row 0 has no status.
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    EXPECT_FALSE(Child<TProcessRunner>(FForm.get(), "ProcessRunner1")->IsRunning());
    EXPECT_EQ(CellText(Child<QAbstractItemView>(FForm.get(), "ListView1"), 0, 1), QString());
}

} // namespace
