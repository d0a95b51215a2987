// The window's "Process All Files...": the dialog driven from the keyboard, the
// rows' own statuses, the files written, Stop, replacing files only when
// agreed, and closing the window in the middle; real ffmpeg, real files.

#include "gui/AppForm.h"

#include "effects/SoundFileHasSamples.h"
#include "effects/VoiceStore.h"
#include "gui/EffectList.h"
#include "gui/MediaPlayer.h"
#include "gui/ProcessAll.h"
#include "gui/ProcessAllDialog.h"
#include "gui/UserDialogs.h"
#include "identity/AppIdentity.h"
#include "support/EffectEcho.h"
#include "support/EffectPitch.h"
#include "support/RecordedMessage.h"
#include "support/SoundInputs.h"
#include "support/UrlCatcher.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "support/ListRows.h"
#include "support/QtPrinters.h"

namespace {

class ProcessAllTest : public ::testing::Test
{
protected:
    // Each test gets fresh temporary config, data, input and output folders. It also gets a shown
    // main window whose message boxes, questions and end-of-batch box are answered by lambdas that
    // log what was asked.
    void SetUp() override
    {
        // XDG_CONFIG_HOME and XDG_DATA_HOME point at the fixture's temporary folders before the
        // window is built. Whatever the window saves therefore lands in folders removed with the
        // fixture, and a test can inspect FData for leftover work files.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        // AppDataFolder is emptied after XDG_DATA_HOME changes, so a folder kept from an earlier
        // test does not carry over into this one.
        AppDataFolder.clear();
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &ACaption, int AIcon) {
            FMessages.append({AText, ACaption, AIcon});
        });
        // Every yes/no question is logged and answered with FAgree. FAgree starts false, so a test
        // must set it to true before the question comes to get a yes.
        TUserDialogs::SetQuestionAnswer([this](const QString &AText, const QString &) {
            FQuestions.append(AText);
            return FAgree;
        });
        // The end-of-batch box is logged, and WaitForBatchEnd waits for exactly this. Returning
        // true picks "Open Folder", which arrives as a file URL in FUrls.
        TProcessAll::SetEndBoxAnswer([this](const QString &AText) {
            FEndBoxes.append(AText);
            return true; // "Open Folder"
        });
        // QDesktopServices routes file URLs to FUrls' Open slot, so "Open Folder" is recorded and
        // no file manager starts.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &FUrls, "Open");
        // The window is built only after the environment and the answer handlers are in place, so
        // its first reads already see them.
        FForm = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    }

    void TearDown() override
    {
        // The window goes first, while the handlers it may call on closing are still set. The rest
        // is undone in reverse order of SetUp.
        FForm.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TProcessAll::SetEndBoxAnswer({});
        TUserDialogs::SetQuestionAnswer({});
        TUserDialogs::SetMessageAnswer({});
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    // A sound of ASeconds in the inputs' folder.
    QString Input(const QString &AName, double ASeconds = 0.5) const
    {
        const QString path = FInputs.filePath(AName);
        // Sounds longer than 5 s use the anoisesrc source, shorter ones a sine. For example, 30
        // gives noise and the default 0.5 gives a tone. EXPECT rather than ASSERT is used here so
        // the path is still returned on failure.
        EXPECT_TRUE(SoundInputs::Make(path, ASeconds, ASeconds > 5 ? QStringLiteral("anoisesrc") : QStringLiteral("sine")));
        return path;
    }

    QTreeView *List() const { return FForm->findChild<QTreeView *>(QStringLiteral("ListView1")); }
    QPushButton *PlayButton() const { return FForm->findChild<QPushButton *>(QStringLiteral("ButtonPlay")); }
    TMediaPlayer *Player() const { return FForm->findChild<TMediaPlayer *>(QStringLiteral("MediaPlayer1")); }
    // Column 1 is a row's status. It reads "Processing...", "Complete", "Error", "Aborted", or ""
    // for a row that never ran.
    QString Status(int AIndex) const { return CellText(List(), AIndex, 1); }
    QStringList Statuses() const
    {
        QStringList all;
        for (int i = 0; i < RowCount(List()); ++i)
            all << Status(i);
        return all;
    }

    // Ctrl+Shift+P, then AFolder typed into the dialog's focused field, AJobs
    // set, and Return.
    void ProcessAll(const QString &AFolder, int AJobs = 0, const QString &AFormat = QString())
    {
        // Set only at the end of the timer callback, after the folder was typed and Return
        // pressed. It stays false when no modal dialog appeared or the folder field lacked the
        // focus.
        bool answered = false;
        // A shortcut reaches the active window only.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        // The zero-delay timer fires inside the event loop of the modal dialog that the shortcut
        // opens. It can therefore drive the dialog while keySequence below has not yet returned.
        // An ASSERT failing in here leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // A value of 0 keeps the dialog's own jobs count; an empty AFormat keeps its own
            // format.
            if (AJobs > 0)
                dialog->findChild<QSpinBox *>(QStringLiteral("JobsBox"))->setValue(AJobs);
            if (!AFormat.isEmpty()) {
                auto *format = dialog->findChild<QComboBox *>(QStringLiteral("FormatBox"));
                format->setCurrentIndex(format->findText(AFormat));
            }
            // Typed where the focus is, as a user would.
            QWidget *field = dialog->focusWidget();
            auto *folder = dialog->findChild<QLineEdit *>(QStringLiteral("FolderEdit"));
            // With the focus elsewhere, the dialog is rejected so the shortcut call returns
            // instead of waiting on an open dialog.
            if (field != folder) {
                dialog->reject();
                return;
            }
            // Cleared first so the typed folder replaces whatever the field was opened with rather
            // than being appended to it.
            folder->clear();
            QTest::keyClicks(field, AFolder);
            QTest::keyClick(field, Qt::Key_Return);
            answered = true;
        });
        QTest::keySequence(FForm.get(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
        EXPECT_TRUE(answered) << "no dialog, or its folder field did not have the focus";
    }

    // Waits up to 120 s for the single end box, the test's only sign that a batch has finished.
    bool WaitForBatchEnd() { return WaitUntil([this] { return !FEndBoxes.isEmpty(); }, 120000); }

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    QTemporaryDir FInputs;
    QTemporaryDir FOut;
    std::unique_ptr<TAppForm> FForm;
    QList<TMessage> FMessages;
    QStringList FQuestions;
    // The answer to every question; see the question handler in SetUp.
    bool FAgree = false;
    QStringList FEndBoxes;
    TUrlCatcher FUrls;
};

// Results are named "<input base name> - <effect>.wav", with Robot as the effect when none is
// chosen. A failure in the middle must not stop the rows after it.
TEST_F(ProcessAllTest, EveryRowGetsItsOwnEndAndEveryResultIsInTheFolder)
{
    // Awkward names, a missing file in the middle, and the inputs' own folder
    // as the output folder.
    const QString a = Input(QStringLiteral("blank name 'quoted' \"double\".wav"));
    const QString missing = Input(QStringLiteral("gone.wav"));
    const QString c = Input(QStringLiteral("Grüße – ñ.mp3"));
    FForm->OpenSoundFiles({a, missing, c});
    // The file is removed only after it was listed. It therefore enters the batch as a row and
    // fails with the tool's own error.
    ASSERT_TRUE(QFile::remove(missing)); // gone since it was listed
    ProcessAll(FInputs.path());
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(Statuses(), (QStringList{"Complete", "Error", "Complete"}));
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    for (const QString &name : {QStringLiteral("blank name 'quoted' \"double\" - Robot.wav"),
                                QStringLiteral("Grüße – ñ - Robot.wav")}) {
        EXPECT_TRUE(SoundFileHasSamples(FInputs.filePath(name))) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(FInputs.filePath(QStringLiteral("gone - Robot.wav"))));
    EXPECT_TRUE(SoundFileHasSamples(a)) << "inputs untouched";
    // One end box for the whole batch, not one per row.
    ASSERT_EQ(FEndBoxes.size(), 1);
    // Beside each file that did not complete, the tool's reason; on its row too.
    EXPECT_EQ(FEndBoxes[0], QStringLiteral("Completed: 2\nNot completed: 1\ngone.wav: No such file or directory"
                                           "\n\nLocation: ")
                                + FInputs.path());
    // The tooltip holds the full input path before the reason, while the end box above names only
    // the file.
    EXPECT_EQ(CellText(FForm->findChild<QTreeView *>(), 1, 1, Qt::ToolTipRole),
              missing + QStringLiteral(": No such file or directory"));
    // The end box was answered "Open Folder", so the output folder was opened exactly once.
    EXPECT_EQ(FUrls.Urls, QList<QUrl>{QUrl::fromLocalFile(FInputs.path())});
    EXPECT_TRUE(FMessages.isEmpty());
    // Only the results are new in the folder: the work files are gone.
    EXPECT_EQ(QDir(FData.path() + QStringLiteral("/Quillaby/Tonara")).entryList(QDir::Files), QStringList());
}

// Two jobs and the MP3 format must still give one result per row. The QDir listing is sorted by
// name, hence "three" before "two".
TEST_F(ProcessAllTest, Mp3AndParallelRunsGiveTheSameRowsAndFiles)
{
    const QStringList inputs{Input(QStringLiteral("one.wav")), Input(QStringLiteral("two.wav")),
                             Input(QStringLiteral("three.wav"))};
    FForm->OpenSoundFiles(inputs);
    ProcessAll(FOut.path(), 2, QStringLiteral("MP3"));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(Statuses(), (QStringList{"Complete", "Complete", "Complete"}));
    EXPECT_EQ(QDir(FOut.path()).entryList(QDir::Files),
              (QStringList{"one - Robot.mp3", "three - Robot.mp3", "two - Robot.mp3"}));
    // Probing checks that the container really is mp3, not just that the extension is.
    EXPECT_EQ(SoundInputs::Probe(FOut.filePath(QStringLiteral("two - Robot.mp3"))).FormatName, QStringLiteral("mp3"));
}

// The extension is the one behind the entry, so an entry that reads otherwise
// (another language, a longer wording) still writes that format.
TEST(ProcessAllDialog, TheFormatIsTheEntrysWhateverItReads)
{
    // Built on its own, with no main window, a temporary folder and a jobs value of 1.
    TProcessAllDialog dialog(nullptr, QDir::tempPath(), 1);
    auto *format = dialog.findChild<QComboBox *>(QStringLiteral("FormatBox"));
    ASSERT_NE(format, nullptr);
    const QStringList wanted{QStringLiteral("wav"), QStringLiteral("mp3")};
    ASSERT_EQ(format->count(), wanted.size());
    // Every entry's text is overwritten before it is chosen. Format() can only still return "wav"
    // for index 0 and "mp3" for index 1 if it ignores the shown text.
    for (int i = 0; i < format->count(); ++i) {
        format->setItemText(i, QStringLiteral("Format %1").arg(i));
        format->setCurrentIndex(i);
        EXPECT_EQ(dialog.Format(), wanted[i]);
    }
}

// One file clashes ("one - Robot.wav"). The first run is refused, so nothing runs and the file
// keeps its bytes. The second run is agreed and asks once again, then replaces the file.
TEST_F(ProcessAllTest, ExistingResultsAreReplacedOnlyWhenTheUserAgreesOnce)
{
    FForm->OpenSoundFiles({Input(QStringLiteral("one.wav")), Input(QStringLiteral("two.wav"))});
    const QString kept = FOut.filePath(QStringLiteral("one - Robot.wav"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    ProcessAll(FOut.path());
    ASSERT_EQ(FQuestions.size(), 1);
    EXPECT_TRUE(FQuestions[0].startsWith(QStringLiteral("1 file(s) in"))) << FQuestions[0].toStdString();
    // The short wait gives a run that started anyway time to change a status before the check.
    QTest::qWait(200);
    EXPECT_EQ(Statuses(), (QStringList{"", ""})) << "nothing ran";
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own file"));
    file.close();

    FAgree = true;
    ProcessAll(FOut.path());
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(FQuestions.size(), 2);
    EXPECT_EQ(Statuses(), (QStringList{"Complete", "Complete"}));
    EXPECT_TRUE(SoundFileHasSamples(kept));
}

// With one job, short.wav waits behind the 30 s noise input. Stop aborts the running row, leaves
// the waiting row's status empty, and keeps no partial result.
TEST_F(ProcessAllTest, StopEndsTheRunUnderWayAndLeavesTheRestUntouched)
{
    FForm->OpenSoundFiles({Input(QStringLiteral("long.wav"), 30), Input(QStringLiteral("short.wav"))});
    ProcessAll(FOut.path(), 1);
    ASSERT_TRUE(WaitUntil([this] { return Status(0) == QStringLiteral("Processing..."); }));
    // During a batch the Play button reads Stop and ends the batch.
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    QTest::mouseClick(PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(Statuses(), (QStringList{"Aborted", ""}));
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    EXPECT_EQ(QDir(FOut.path()).entryList(QDir::Files), QStringList());
}

// The 2 s input's result plays first, then a batch over the 120 s input starts. Starting the batch
// must stop the playback, and the button must follow the batch rather than the playback.
TEST_F(ProcessAllTest, StartedDuringAPlaybackItStopsThePlaybackAndKeepsStopUntilTheBatchEnds)
{
    FForm->OpenSoundFiles({Input(QStringLiteral("heard.wav"), 2), Input(QStringLiteral("long.wav"), 120)});
    QTest::mouseClick(PlayButton(), Qt::LeftButton); // the first row's result plays
    ASSERT_TRUE(WaitUntil([this] { return Player()->IsPlaying(); }, 30000));
    ProcessAll(FOut.path(), 1);
    ASSERT_TRUE(WaitUntil([this] { return Status(1) == QStringLiteral("Processing..."); }, 30000));
    EXPECT_FALSE(Player()->IsPlaying());
    // Longer than the playback would have lasted: its end must not speak for the batch.
    QTest::qWait(2500);
    ASSERT_EQ(Status(1), QStringLiteral("Processing...")) << "the batch ended too soon to tell";
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    QTest::mouseClick(PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(Statuses(), (QStringList{"Complete", "Aborted"}));
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    EXPECT_FALSE(Player()->IsPlaying());
}

// The parameter is the number of files processed at once, passed to the dialog's JobsBox.
class ProcessAllJobs : public ProcessAllTest, public ::testing::WithParamInterface<int>
{};

// As many rows read "Processing..." at the same moment as the files processed
// at once that were asked for: that many runs go on together, never more.
TEST_P(ProcessAllJobs, RunAsManyFilesAtOnceAsAsked)
{
    const int jobs = GetParam();
    FForm->OpenSoundFiles({Input(QStringLiteral("one.wav"), 30), Input(QStringLiteral("two.wav"), 30),
                           Input(QStringLiteral("three.wav"), 30)});
    // A 10 ms timer keeps the largest count of rows reading "Processing..." at one moment. Each 30
    // s input runs long enough for every concurrent run to be seen.
    qsizetype most = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { most = std::max(most, Statuses().count(QStringLiteral("Processing..."))); });
    watch.start(10);
    ProcessAll(FOut.path(), jobs);
    ASSERT_TRUE(WaitForBatchEnd());
    watch.stop();
    EXPECT_EQ(most, jobs);
    EXPECT_EQ(Statuses(), (QStringList{"Complete", "Complete", "Complete"}));
}

// Both values are below the three files, so the limit is what caps the count.
INSTANTIATE_TEST_SUITE_P(Jobs, ProcessAllJobs, ::testing::Values(1, 2));

// With one job, the rows are first, long, gone, dropped. Removing the running row keeps it,
// removing the unstarted one drops it from the batch, and removing the finished one shifts the
// rest up. The remaining ends must still reach the rows that were run.
TEST_F(ProcessAllTest, EditingTheListMidwayLandsEachEndOnItsOwnRow)
{
    const QString gone = Input(QStringLiteral("gone.wav"));
    FForm->OpenSoundFiles({Input(QStringLiteral("first.wav")), Input(QStringLiteral("long.wav"), 30), gone,
                           Input(QStringLiteral("dropped.wav"))});
    // A row that took another row's end would show as the wrong "Error" or "Complete".
    ASSERT_TRUE(QFile::remove(gone)); // its row ends in "Error", so a row taking another's end shows
    ProcessAll(FOut.path(), 1);
    ASSERT_TRUE(WaitUntil([this] { return Status(1) == QStringLiteral("Processing..."); }));
    ASSERT_EQ(Status(0), QStringLiteral("Complete"));
    auto *remove = FForm->findChild<QAction *>(QStringLiteral("RemovefromList1"));
    SelectRow(List(), 1);
    remove->trigger();
    // Still 4 because the running row refuses removal.
    ASSERT_EQ(RowCount(List()), 4) << "the row being processed stays";
    SelectRow(List(), 3);
    remove->trigger(); // not started yet: left out of the batch
    SelectRow(List(), 0);
    remove->trigger(); // a row whose run has ended goes: the others move up
    const QString added = Input(QStringLiteral("added.wav"));
    // Added after the batch began, so it is not part of it and ends with an empty status.
    FForm->OpenSoundFiles({added});

    ASSERT_TRUE(WaitForBatchEnd());
    ASSERT_EQ(RowCount(List()), 3);
    EXPECT_EQ(CellText(List(), 0, 0), FInputs.filePath(QStringLiteral("long.wav")));
    EXPECT_EQ(Statuses(), (QStringList{"Complete", "Error", ""}));
    EXPECT_EQ(CellText(List(), 1, 1, Qt::ToolTipRole), gone + QStringLiteral(": No such file or directory"));
    EXPECT_EQ(QDir(FOut.path()).entryList(QDir::Files), (QStringList{"first - Robot.wav", "long - Robot.wav"}));
    // The counts include "first", which was removed from the list but had already completed: 2
    // completed and 1 not.
    ASSERT_EQ(FEndBoxes.size(), 1);
    EXPECT_TRUE(FEndBoxes[0].startsWith(QStringLiteral("Completed: 2\nNot completed: 1\ngone.wav: No such file")))
        << FEndBoxes[0].toStdString();
}

class ProcessAllEffect : public ProcessAllTest, public ::testing::WithParamInterface<EffectPitch::TCase>
{};

// The chosen effect is set by its text in ComboBox1. The result "two tones - <effect>.wav" must
// have each half's measured pitch within ToleranceHz of the case's FirstHz and SecondHz.
TEST_P(ProcessAllEffect, TheChosenEffectIsTheOneThatRan)
{
    const QString effect = QString::fromUtf8(GetParam().Effect);
    const QString input = FInputs.filePath(QStringLiteral("two tones.wav"));
    ASSERT_TRUE(EffectPitch::MakeTwoTones(input));
    FForm->OpenSoundFiles({input});
    auto *effects = FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // findText gives -1 for an absent entry, which clears the selection; the ASSERT below catches
    // that.
    effects->setCurrentIndex(effects->findText(effect));
    ASSERT_EQ(effects->currentText(), effect);
    ProcessAll(FOut.path());
    ASSERT_TRUE(WaitForBatchEnd());
    const auto [first, second] = EffectPitch::HalvesHz(FOut.filePath(QStringLiteral("two tones - %1.wav").arg(effect)));
    EXPECT_NEAR(first, GetParam().FirstHz, EffectPitch::ToleranceHz);
    EXPECT_NEAR(second, GetParam().SecondHz, EffectPitch::ToleranceHz);
}

INSTANTIATE_TEST_SUITE_P(Effects, ProcessAllEffect, ::testing::ValuesIn(EffectPitch::Cases()),
                         [](const ::testing::TestParamInfo<EffectPitch::TCase> &AInfo) {
                             return std::string(AInfo.param.Effect);
                         });

// An echo shows in time, not in pitch: the click comes back after each delay.
TEST_F(ProcessAllTest, EchoRepeatsAClickAfterItsDelays)
{
    const QString input = FInputs.filePath(QStringLiteral("click.wav"));
    ASSERT_TRUE(EffectEcho::MakeClick(input));
    FForm->OpenSoundFiles({input});
    auto *effects = FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    effects->setCurrentIndex(effects->findText(QStringLiteral("Echo (Indoor)")));
    ProcessAll(FOut.path());
    ASSERT_TRUE(WaitForBatchEnd());
    // Mismatch returns an empty string when the click is repeated after each listed delay in the
    // result.
    EXPECT_EQ(EffectEcho::Mismatch(FOut.filePath(QStringLiteral("click - Echo (Indoor).wav")), {40, 50, 70}), "");
}

// A saved voice chosen in the Filter list runs on every file, stages and
// effect; the results are named after it, a '/' in its name made '-'.
TEST_F(ProcessAllTest, ASavedVoiceIsTheOneThatRan)
{
    // VoicesChanged after Save lets ComboBox1 list the new voice. The expected halves are 1760 Hz
    // first and 880 Hz second.
    TVoiceStore().Save(QStringLiteral("Up/back"), {{12, TFormant::Keep, TDenoise::Off, 0}, TEffectChoice(QStringLiteral("Reverse"))});
    TEffectList::VoicesChanged();
    const QString input = FInputs.filePath(QStringLiteral("two tones.wav"));
    ASSERT_TRUE(EffectPitch::MakeTwoTones(input));
    FForm->OpenSoundFiles({input});
    auto *effects = FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // The ASSERT below confirms that an entry with exactly this text existed and was selected.
    effects->setCurrentText(QStringLiteral("Up/back"));
    ASSERT_EQ(effects->currentText(), QStringLiteral("Up/back"));
    ProcessAll(FOut.path());
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(Statuses(), QStringList{"Complete"}) << FEndBoxes.join(QLatin1Char('\n')).toStdString();
    const auto [first, second] = EffectPitch::HalvesHz(FOut.filePath(QStringLiteral("two tones - Up-back.wav")));
    EXPECT_NEAR(first, 1760, EffectPitch::ToleranceHz);
    EXPECT_NEAR(second, 880, EffectPitch::ToleranceHz);
}

// The short result is done when the 30 s row starts. Destroying the window then must keep that
// result and leave no partial file (hidden files counted), no work files, and no end box.
TEST_F(ProcessAllTest, ClosingTheWindowMidwayKeepsWhatWasSavedAndLeavesNothingHalfDone)
{
    FForm->OpenSoundFiles({Input(QStringLiteral("short.wav")), Input(QStringLiteral("long.mp3"), 30)});
    ProcessAll(FOut.path(), 1, QStringLiteral("MP3"));
    ASSERT_TRUE(WaitUntil([this] { return Status(1) == QStringLiteral("Processing..."); }, 60000));
    FForm.reset();
    EXPECT_EQ(QDir(FOut.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"short - Robot.mp3"});
    EXPECT_EQ(QDir(FData.path() + QStringLiteral("/Quillaby/Tonara")).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(FEndBoxes.isEmpty());
}

} // namespace
