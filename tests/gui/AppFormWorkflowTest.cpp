// The main window's processing job, status list, playback and saving, driven
// through its real controls with the real ffmpeg on short generated sounds.

#include "gui/AppForm.h"

#include "effects/EffectPresets.h"
#include "effects/SoundFileHasSamples.h"
#include "gui/MediaPlayer.h"
#include "gui/QuitOnTermination.h"
#include "gui/StatusProgressDelegate.h"
#include "gui/UserDialogs.h"
#include "identity/AppIdentity.h"
#include "identity/SettingsStore.h"
#include "process/ProcessRunner.h"
#include "support/AudioFiles.h"
#include "support/EffectEcho.h"
#include "support/EffectPitch.h"
#include "support/HangWatch.h"
#include "support/RecordedMessage.h"
#include "support/ScopedEnv.h"
#include "support/SoundInputs.h"
#include "support/VersionFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/ListRows.h"
#include "support/QtPrinters.h"

namespace {

// A file dialog as the window asked for it.
struct TFileDialogCall
{
    // True when the window asked for a save dialog and false for an open dialog, as the add tests
    // (false) and save tests (true) check.
    bool Save;
    // Copied before the recorder writes its answer into the request, so FileName here is the name
    // the window proposed, not the one the test answered with.
    TUserDialogs::TFileRequest Request;
};

// Runs the event loop until ACondition holds or ATimeoutMs has passed.
bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs = 60000)
{
    // The deadline starts at construction, so the time taken by the first check counts against
    // ATimeoutMs.
    const QDeadlineTimer deadline(ATimeoutMs);
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with a timeout of zero.
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        // qWait processes events while it waits, so the window's timers, child-process output and
        // signals keep being handled; a plain sleep would hold the loop still and the condition
        // could never change.
        QTest::qWait(10);
    }
    return true;
}

// An unreadable or absent file yields the marker "<missing>" rather than an empty array, so
// comparing two absent files or an absent file with an empty one does not pass by accident.
QByteArray Contents(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class AppFormWorkflowTest : public ::testing::Test
{
protected:
    // Both folders live for the whole suite: settings under XDG_CONFIG_HOME and the generated
    // inputs are shared by every test, so each sound is generated only once.
    static void SetUpTestSuite()
    {
        ConfigFolder = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", ConfigFolder->path().toUtf8());
        Inputs = new QTemporaryDir;
    }

    // Deleting the QTemporaryDir objects removes the folders with everything in them; the pointers
    // are reset so nothing refers to the removed folders.
    static void TearDownTestSuite()
    {
        delete Inputs;
        delete ConfigFolder;
        Inputs = ConfigFolder = nullptr;
    }

    // Each test gets its own data folder through FData, so work files and FIFOs of one test never
    // meet those of another.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        AppDataFolder.clear();
        // Every message box is recorded instead of shown; the test never answers one, it only
        // checks the recorded text, caption and icon.
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &ACaption, int AIcon) {
            FMessages.append({AText, ACaption, AIcon});
        });
        // Answers are consumed first in, first out from FAnswers: a test queues a name before it
        // triggers an action, and an empty queue means Cancel. A name left over would answer the
        // next dialog, so tests clear FAnswers where an answer may go unused.
        TUserDialogs::SetFileAnswer([this](bool ASave, TUserDialogs::TFileRequest &ARequest) {
            FDialogs.append({ASave, ARequest});
            if (FAnswers.isEmpty())
                return false; // Cancel
            ARequest.FileName = FAnswers.takeFirst();
            return true;
        });
        // The form is given the program to run from VersionFixture; the TearDown reset and the
        // stress test both rely on FForm being replaceable.
        FForm = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
        FForm->show();
        // Tests click the form's buttons and check widget visibility, so the window must be
        // exposed before any test body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        // A work file path that starts with "output" has no folder in front of it, which is where
        // the window works when it has no data folder; every test here expects the work file under
        // FData.
        ASSERT_FALSE(WorkFile().startsWith(QStringLiteral("output"))) << "no data folder";
    }

    void TearDown() override
    {
        // The form is destroyed before the dialog answers are reset, so any box raised while it
        // shuts down still goes to the recorders, whose FMessages and FDialogs are still alive at
        // this point.
        FForm.reset(); // a run still under way is stopped and its child killed
        TUserDialogs::SetMessageAnswer({});
        TUserDialogs::SetFileAnswer({});
        qunsetenv("XDG_DATA_HOME");
    }

    // The inputs, each made when a test first asks for it: "short.wav" and
    // "short.mp3" (half a second), "long.wav" (long enough for several
    // progress lines and a Stop half-way).
    static QString Input(const QString &AName)
    {
        // An input is made only when its file is missing, so later tests in the suite reuse the
        // one the first test generated.
        const QString path = Inputs->filePath(AName);
        if (!QFile::exists(path)) {
            // Any name beginning with "long" gets 30 seconds of "anoisesrc" noise; every other
            // name gets half a second of "sine". For example "long.wav" is 30 s of noise and
            // "short.mp3" is 0.5 s of sine.
            const bool isLong = AName.startsWith(QStringLiteral("long"));
            // EXPECT rather than ASSERT: a gtest ASSERT cannot be used in a function that returns
            // a value. A failed make is reported and the path is still returned, so the caller
            // fails later on the missing file.
            EXPECT_TRUE(SoundInputs::Make(path, isLong ? 30 : 0.5,
                                          isLong ? QStringLiteral("anoisesrc") : QStringLiteral("sine")))
                << AName.toStdString();
        }
        return path;
    }

    template <typename T> T *Child(const char *AName) const
    {
        // findChild searches all descendants by object name, so it finds actions, menus and runner
        // objects as well as widgets.
        T *child = FForm->findChild<T *>(QString::fromLatin1(AName));
        // A missing child fails the test with the name it was looked up by, which points straight
        // at a renamed or removed control.
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }

    // These accessors look the child up on every call rather than caching it, so they keep working
    // after FForm is replaced, as the stress test does each round.
    QTreeView *List() const { return Child<QTreeView>("ListView1"); }
    QPushButton *PlayButton() const { return Child<QPushButton>("ButtonPlay"); }
    QPushButton *SaveButton() const { return Child<QPushButton>("ButtonSave"); }
    TProcessRunner *Runner() const { return Child<TProcessRunner>("ProcessRunner1"); }
    TMediaPlayer *Player() const { return Child<TMediaPlayer>("MediaPlayer1"); }
    QString Log() const { return Child<QPlainTextEdit>("Memo1")->toPlainText(); }
    // Column 1 is the status column; column 0 holds the file path.
    QString Status(int AIndex) const { return CellText(List(), AIndex, 1); }

    // File > "Add Sound File..." with APath chosen in the dialog.
    void AddFile(const QString &APath)
    {
        // The answer must be queued before the action fires, since the dialog callback takes the
        // first queued name when the window asks.
        FAnswers << APath;
        Child<QAction>("AddSoundFile1")->trigger();
    }

    void ChooseEffect(const QString &AItem)
    {
        QComboBox *effects = Child<QComboBox>("ComboBox1");
        // findText returns -1 for a name that is not listed, and setCurrentIndex(-1) leaves no
        // current item, so the ASSERT below catches an effect name that does not match the combo
        // box.
        effects->setCurrentIndex(effects->findText(AItem));
        ASSERT_EQ(effects->currentText(), AItem);
    }

    void ClickPlay() const { QTest::mouseClick(PlayButton(), Qt::LeftButton); }

    // Waits until the run of item AIndex has ended; false on a time-out.
    bool WaitForEnd(int AIndex, int ATimeoutMs = 60000) const
    {
        // Both must hold: an idle runner alone does not count while the row still reads
        // "Processing...", and a changed status alone does not count while the child still runs.
        // Callers then check the final status of that row.
        return WaitFor([&] { return !Runner()->IsRunning() && Status(AIndex) != QStringLiteral("Processing..."); },
                       ATimeoutMs);
    }

    bool WaitForPlayCaption() const
    {
        // Playback of these short results ends well within 20 seconds, so the shorter limit
        // catches a caption that never comes back without waiting the default minute.
        return WaitFor([&] { return PlayButton()->text() == QStringLiteral("Play"); }, 20000);
    }

    // A FIFO as input: the tool waits on it until the test writes (or never).
    QString MakeFifo(const QString &AName) const
    {
        // The FIFO lies inside FData, so it goes away with the test's data folder.
        const QString path = FData.filePath(AName);
        // mkfifo returns 0 on success; mode 0600 lets only the test user read and write it.
        EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    // Boxes may come from work the event loop finishes later, so it waits for the first box, then
    // requires exactly one and clears the list so later checks start empty.
    void ExpectOneMessage(const char *AText, const char *ACaption, int AIcon)
    {
        // An ASSERT failing here ends only this helper; the calling test records the failure and
        // carries on.
        ASSERT_TRUE(WaitFor([&] { return !FMessages.isEmpty(); }));
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_EQ(FMessages[0].Text, QString::fromUtf8(AText));
        EXPECT_EQ(FMessages[0].Caption, QString::fromUtf8(ACaption));
        EXPECT_EQ(FMessages[0].Icon, AIcon);
        FMessages.clear();
    }

    // Shared by every test in the suite and pointed to by XDG_CONFIG_HOME; tests that write files
    // into it remove them again.
    static QTemporaryDir *ConfigFolder;
    // Shared folder of generated inputs, filled on demand by Input().
    static QTemporaryDir *Inputs;
    // Declared before FForm, so it is destroyed after the form: members are destroyed in reverse
    // order, and the form is gone before its data folder is removed.
    QTemporaryDir FData;
    // Held by pointer so TearDown, the no-data-folder case and the stress test can destroy the
    // window and build a new one.
    std::unique_ptr<TAppForm> FForm;
    // Every message box the window asked to show, in order.
    QList<TMessage> FMessages;
    // Every file dialog the window asked for, in order, including cancelled ones.
    QList<TFileDialogCall> FDialogs;
    // Names answered to the next file dialogs, first queued first used.
    QStringList FAnswers;
};

QTemporaryDir *AppFormWorkflowTest::ConfigFolder = nullptr;
QTemporaryDir *AppFormWorkflowTest::Inputs = nullptr;

// Writes AData into the FIFO APath on a thread of its own (opening blocks
// until the tool opens its end).
class TFifoWriter
{
public:
    // The path is encoded once and the data moved into the thread, so the thread owns everything
    // it uses and does not depend on the caller's objects.
    TFifoWriter(const QString &APath, QByteArray AData)
        : FThread([path = QFile::encodeName(APath), data = std::move(AData)] {
            // Opening a FIFO for writing blocks until the other end is opened for reading, so the
            // thread waits here until the tool opens its input.
            const int fd = open(path.constData(), O_WRONLY);
            // The loop carries on after partial writes, advancing by what each write took, and
            // stops on an error or a write of zero.
            for (qsizetype done = 0; fd >= 0 && done < data.size();) {
                const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            // Closing the write end gives the tool end of file, which lets it finish reading the
            // sound.
            if (fd >= 0)
                close(fd);
        })
    {}
    // The destructor waits for the thread, so the scope holding a writer ends only after the write
    // is done, or after open failed.
    ~TFifoWriter() { FThread.join(); }

private:
    std::thread FThread;
};

// ---- Adding files --------------------------------------------------------

TEST_F(AppFormWorkflowTest, AddSoundFileAsksForOneFileAndAppendsItUnselected)
{
    // With no answer queued the recorder returns false, which the window takes as Cancel.
    Child<QAction>("AddSoundFile1")->trigger(); // cancelled
    EXPECT_EQ(RowCount(List()), 0);
    ASSERT_EQ(FDialogs.size(), 1);
    EXPECT_FALSE(FDialogs[0].Save);
    EXPECT_EQ(FDialogs[0].Request.Filter, QStringLiteral("Supported Formats (*.mp3;*.wav)|*.mp3;*.wav"));
    EXPECT_EQ(FDialogs[0].Request.DefaultExt, QStringLiteral("mp3"));
    // The open dialog asks for the same sizing and read-only options as the save dialogs, without
    // the overwrite prompt.
    EXPECT_EQ(FDialogs[0].Request.Options, TUserDialogs::ofHideReadOnly | TUserDialogs::ofEnableSizing);

    // The same file twice (once by another spelling of its path) is listed
    // once; one that does not exist is taken as it is.
    AddFile(Input(QStringLiteral("short.wav")));
    AddFile(Input(QStringLiteral("short.wav")).replace(QStringLiteral("/short.wav"), QStringLiteral("/./short.wav")));
    AddFile(QStringLiteral("/no/such/file.mp3"));
    ASSERT_EQ(RowCount(List()), 2);
    // The row keeps the first spelling of the path, not the one with "/./".
    EXPECT_EQ(CellText(List(), 0, 0), Input(QStringLiteral("short.wav")));
    EXPECT_EQ(CellText(List(), 1, 0), QStringLiteral("/no/such/file.mp3"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Status(i), QString());
    // Adding a file leaves the selection empty; Play then decides which item to take.
    EXPECT_TRUE(SelectedRows(List()).isEmpty());
    EXPECT_TRUE(FMessages.isEmpty());
}

// ---- Shortcuts and list editing ---------------------------------------------

// Key sequences are made in the test: the standard ones need the application.
// Where the desktop has no key for an entry, the usual one is given.
struct TShortcutCase
{
    // Object name of the QAction whose shortcut is checked.
    const char *Action;
    // Platform binding to expect; UnknownKey where no standard key exists.
    QKeySequence::StandardKey Standard;
    QKeyCombination PlainKey = {}; // when Standard is UnknownKey or the desktop has none
};

class StandardShortcut : public AppFormWorkflowTest, public ::testing::WithParamInterface<TShortcutCase>
{};

TEST_P(StandardShortcut, IsTheDesktopsKey)
{
    // A QKeySequence built from a StandardKey holds the platform's binding and is empty where the
    // desktop has none.
    QKeySequence keys(GetParam().Standard);
    // For example Help2 has UnknownKey, so keys stays empty and F1 is expected instead.
    if (keys.isEmpty())
        keys = QKeySequence(GetParam().PlainKey);
    // Guards against both keys being empty, which would otherwise match an action that has no
    // shortcut at all.
    EXPECT_FALSE(keys.isEmpty());
    EXPECT_EQ(Child<QAction>(GetParam().Action)->shortcut(), keys);
}

// Each case is named after its Action, so the action names must be distinct and usable as gtest
// names, which these are.
INSTANTIATE_TEST_SUITE_P(
    Entries, StandardShortcut,
    ::testing::Values(TShortcutCase{"AddSoundFile1", QKeySequence::Open},
                      TShortcutCase{"SaveasWAV2", QKeySequence::Save},
                      TShortcutCase{"SaveasMP32", QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
                      TShortcutCase{"Exit1", QKeySequence::Quit, Qt::CTRL | Qt::Key_Q},
                      TShortcutCase{"Help2", QKeySequence::UnknownKey, QKeyCombination(Qt::Key_F1)},
                      TShortcutCase{"RemovefromList1", QKeySequence::Delete}),
    [](const ::testing::TestParamInfo<TShortcutCase> &AInfo) { return std::string(AInfo.param.Action); });

TEST_F(AppFormWorkflowTest, DeleteAndClearTakeFilesOffTheListButNotTheOneBeingProcessed)
{
    // Nothing ever writes to this FIFO, so the run over row 0 stays under way for the whole first
    // part of the test.
    const QString held = MakeFifo(QStringLiteral("held.wav")); // the tool waits on it
    AddFile(held);
    AddFile(Input(QStringLiteral("short.wav")));
    AddFile(Input(QStringLiteral("short.mp3")));
    // The File menu entries are checked by position: index 1 and index 2 must be the remove and
    // clear entries.
    QMenu *file = Child<QMenu>("File1");
    const QList<QAction *> entries = file->actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Remove from List"));
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Clear List"));

    SelectRow(List(), 0);
    ClickPlay();
    // A non-zero process id means the child has started, so row 0 is now the item being processed.
    ASSERT_TRUE(WaitFor([&] { return Runner()->ProcessInformation().dwProcessId != 0; }));
    // QAction shortcuts act within the active window, so the window is made active and the list
    // focused before Delete is sent to it.
    QApplication::setActiveWindow(FForm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    List()->setFocus();
    // Row 0 is still selected and is the one being processed, so it stays and all three rows
    // remain.
    QTest::keyClick(List(), Qt::Key_Delete); // the file being processed
    ASSERT_EQ(RowCount(List()), 3);
    SelectRow(List(), 1);
    // Row 1 was short.wav; after its removal short.mp3 moves up into row 1.
    QTest::keyClick(List(), Qt::Key_Delete);
    ASSERT_EQ(RowCount(List()), 2);
    EXPECT_EQ(CellText(List(), 1, 0), Input(QStringLiteral("short.mp3")));
    EXPECT_TRUE(QFile::exists(Input(QStringLiteral("short.wav")))) << "taken off the list, not off the disk";

    AddFile(Input(QStringLiteral("short.wav")));
    // Clear List leaves only the row still being processed.
    Child<QAction>("ClearList1")->trigger();
    ASSERT_EQ(RowCount(List()), 1);
    // While a run is under way the button reads Stop, so this press stops it.
    ClickPlay(); // Stop
    ASSERT_TRUE(WaitForEnd(0));
    // Now the run has ended, clearing removes the last row as well.
    Child<QAction>("ClearList1")->trigger();
    EXPECT_EQ(RowCount(List()), 0);
    EXPECT_TRUE(QFile::exists(held));

    // A run over a new list after the processed item went.
    AddFile(Input(QStringLiteral("short.wav")));
    // Nothing is selected on the new list, so Play takes row 0.
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    EXPECT_EQ(Status(0), QStringLiteral("Complete"));
}

TEST_F(AppFormWorkflowTest, PlayWithAnEmptyListWarns)
{
    // No rows at all: Play warns and neither starts a run nor changes its caption.
    ClickPlay();
    ExpectOneMessage("No file selected!", "Warning", TUserDialogs::IconWarning);
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    EXPECT_FALSE(Runner()->IsRunning());
}

// ---- Every effect ------------------------------------------------------------

class EveryEffect : public AppFormWorkflowTest, public testing::WithParamInterface<int>
{};

TEST_P(EveryEffect, CompletesWithSoundThatPlays)
{
    // The preset's Item text is the entry the effect combo box shows, so it can be chosen by name.
    const QString effect = QString::fromUtf8(EffectPresets()[size_t(GetParam())].Item);
    AddFile(Input(QStringLiteral("short.mp3")));
    ChooseEffect(effect);
    ClickPlay(); // nothing selected: the first item is taken and selected
    EXPECT_TRUE(List()->selectionModel()->isRowSelected(0));
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(Status(0), QStringLiteral("Processing..."));
    ASSERT_TRUE(WaitForEnd(0));

    EXPECT_EQ(Status(0), QStringLiteral("Complete")) << Log().toStdString();
    // The result is read from WorkFile(), the window's fixed work file, not from a file per input.
    EXPECT_TRUE(SoundFileHasSamples(WorkFile()));
    const SoundInputs::TProbe probe = SoundInputs::Probe(WorkFile());
    // The work file is WAV whichever input format was processed.
    EXPECT_EQ(probe.FormatName, QStringLiteral("wav"));
    EXPECT_GT(probe.Duration, 0.2);
    EXPECT_TRUE(SaveButton()->isEnabled());
    EXPECT_TRUE(FMessages.isEmpty());

    // The result plays; Stop ends the playback and "Play" comes back with
    // the player's notification. The Status stays.
    EXPECT_TRUE(Player()->IsPlaying());
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    ClickPlay();
    EXPECT_TRUE(WaitForPlayCaption());
    EXPECT_FALSE(Player()->IsPlaying());
    EXPECT_EQ(Status(0), QStringLiteral("Complete"));
}

// One test per preset, indexed 0 to size minus one, so each new preset is covered without touching
// this file.
INSTANTIATE_TEST_SUITE_P(Effects, EveryEffect, testing::Range(0, int(EffectPresets().size())),
                         [](const testing::TestParamInfo<int> &AInfo) {
                             std::string name = EffectPresets()[size_t(AInfo.param)].Item;
                             // gtest names allow letters, digits and underscores only, so
                             // everything else is dropped: "Echo (Mountains)" becomes
                             // "EchoMountains".
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

class EffectThatRan : public AppFormWorkflowTest, public testing::WithParamInterface<EffectPitch::TCase>
{};

TEST_P(EffectThatRan, ShowsInThePitchOfTheResult)
{
    // The name holds a space, and the file is made anew on each run rather than only when missing.
    const QString input = Inputs->filePath(QStringLiteral("two tones.wav"));
    ASSERT_TRUE(EffectPitch::MakeTwoTones(input));
    AddFile(input);
    ChooseEffect(QString::fromUtf8(GetParam().Effect));
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    ASSERT_EQ(Status(0), QStringLiteral("Complete"));
    // The two values come from the two halves of the result and are compared with the case's
    // expected pitches within ToleranceHz.
    const auto [first, second] = EffectPitch::HalvesHz(WorkFile());
    EXPECT_NEAR(first, GetParam().FirstHz, EffectPitch::ToleranceHz);
    EXPECT_NEAR(second, GetParam().SecondHz, EffectPitch::ToleranceHz);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectThatRan, testing::ValuesIn(EffectPitch::Cases()),
                         [](const testing::TestParamInfo<EffectPitch::TCase> &AInfo) {
                             return std::string(AInfo.param.Effect);
                         });

// An echo shows in time, not in pitch: the click comes back after each delay.
TEST_F(AppFormWorkflowTest, EchoRepeatsAClickAfterItsDelays)
{
    const QString input = Inputs->filePath(QStringLiteral("click.wav"));
    ASSERT_TRUE(EffectEcho::MakeClick(input));
    AddFile(input);
    ChooseEffect(QStringLiteral("Echo (Mountains)"));
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    ASSERT_EQ(Status(0), QStringLiteral("Complete"));
    // An empty string from Mismatch means it found nothing to report; the list holds the delays at
    // which the echo preset is expected to repeat the click.
    EXPECT_EQ(EffectEcho::Mismatch(WorkFile(), {500, 1000}), "");
}

// ---- Runs that end otherwise -----------------------------------------------

TEST_F(AppFormWorkflowTest, ResultPlaysToItsEndAndTheButtonReadsPlay)
{
    AddFile(Input(QStringLiteral("short.wav")));
    // Reverse on half a second of sine gives a result that plays out by itself within the caption
    // wait.
    ChooseEffect(QStringLiteral("Reverse"));
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    ASSERT_EQ(Status(0), QStringLiteral("Complete"));
    // Right after completion the result is playing, so the button reads Stop; WaitForPlayCaption
    // then waits for the playback to end on its own.
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(WaitForPlayCaption());
    EXPECT_FALSE(Player()->IsPlaying());
    EXPECT_EQ(Status(0), QStringLiteral("Complete"));
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(AppFormWorkflowTest, MissingInputEndsWithErrorAndOnePressBringsPlayBack)
{
    // This path is never created, so the tool fails to open its input.
    AddFile(FData.filePath(QStringLiteral("gone.mp3")));
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    // The tool's error text goes to the log, where the test finds the system's reason.
    EXPECT_TRUE(Log().contains(QStringLiteral("No such file or directory"))) << Log().toStdString();
    EXPECT_FALSE(SaveButton()->isEnabled());
    // After an error the caption is still Stop; the next press only brings back Play and starts
    // nothing.
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    ClickPlay();
    // Checked without waiting: the caption changes within the click itself.
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    EXPECT_TRUE(FMessages.isEmpty());
}

// The tool's reason goes where the user looks: the row's tooltip and the log;
// the next run of the row that completes takes it away.
TEST_F(AppFormWorkflowTest, AnErrorTellsTheToolsReasonInTheRowsTooltipAndTheLog)
{
    const QString broken = FData.filePath(QStringLiteral("broken.wav"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Text rather than sound, so the tool rejects the input as invalid data.
        file.write("not a sound at all\n");
    }
    AddFile(broken);
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    ASSERT_EQ(Status(0), QStringLiteral("Error"));
    // The expected reason is the tool's line for a bad input: the path, a colon and the message.
    const QString reason = broken + QStringLiteral(": Invalid data found when processing input");
    EXPECT_EQ(CellText(List(), 0, 1, Qt::ToolTipRole), reason);
    EXPECT_EQ(CellText(List(), 0, 0, Qt::ToolTipRole), reason);
    // The log ends with the same reason after "Error: ", so the last line shows why the run
    // failed.
    EXPECT_TRUE(Log().endsWith(QStringLiteral("Error: ") + reason)) << Log().toStdString();
    ClickPlay(); // "Stop" still: one press brings "Play" back

    // The same path now holds real sound, so the same row can be run again and complete.
    ASSERT_TRUE(QFile::remove(broken));
    ASSERT_TRUE(QFile::copy(Input(QStringLiteral("short.wav")), broken));
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    ASSERT_EQ(Status(0), QStringLiteral("Complete"));
    // A completed run clears the row's tooltip, so an old error does not linger.
    EXPECT_EQ(CellText(List(), 0, 1, Qt::ToolTipRole), QString());
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(AppFormWorkflowTest, ToolThatCannotBeStartedEndsWithError)
{
    AddFile(Input(QStringLiteral("short.wav")));
    {
        // Neither beside the test program nor on the PATH.
        const TScopedEnv path("PATH", FData.path().toUtf8());
        ClickPlay();
        ASSERT_TRUE(WaitForEnd(0));
    }
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    ASSERT_EQ(FMessages.size(), 1);
    // The box text starts with the error type on a line of its own.
    EXPECT_TRUE(FMessages[0].Text.startsWith(QStringLiteral("ECreateProcessError\n")))
        << FMessages[0].Text.toStdString();
    EXPECT_EQ(FMessages[0].Icon, TUserDialogs::IconError);
}

TEST_F(AppFormWorkflowTest, StopHalfWayEndsAborted)
{
    AddFile(Input(QStringLiteral("long.wav")));
    ChooseEffect(QStringLiteral("Whisper")); // the slowest effect
    ClickPlay();
    // Stop once the tool has written sound.
    ASSERT_TRUE(WaitFor([&] { return SoundFileHasSamples(WorkFile()) || !Runner()->IsRunning(); }));
    ASSERT_TRUE(Runner()->IsRunning()) << "the run ended before it could be stopped";
    ClickPlay();
    // Play comes back as soon as Stop is pressed, before the child has ended.
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play")); // at once
    ASSERT_TRUE(WaitForEnd(0));
    // A stop after sound was written ends Aborted; the FIFO test below shows that a stop before
    // anything was written ends Error.
    EXPECT_EQ(Status(0), QStringLiteral("Aborted"));
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_FALSE(Player()->IsPlaying());
}

TEST_F(AppFormWorkflowTest, StopBeforeTheToolWroteAnythingEndsWithError)
{
    // The tool opens the FIFO and waits, and nothing is written before Stop.
    AddFile(MakeFifo(QStringLiteral("silent.wav"))); // nobody ever writes: the tool waits
    ClickPlay();
    ASSERT_TRUE(WaitFor([&] { return Runner()->ProcessInformation().dwProcessId != 0; }));
    ClickPlay();
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    ASSERT_TRUE(WaitForEnd(0));
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
}

TEST_F(AppFormWorkflowTest, PlayAgainRightAfterStopFails)
{
    AddFile(MakeFifo(QStringLiteral("waiting.wav")));
    AddFile(Input(QStringLiteral("short.wav")));
    ClickPlay();
    ASSERT_TRUE(WaitFor([&] { return Runner()->ProcessInformation().dwProcessId != 0; }));
    // Stop, then Play at once: the stopped run has not ended yet.
    ClickPlay();
    ClickPlay();
    ExpectOneMessage("Operation Failed!", "Error", TUserDialogs::IconError);
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Stop"));
    // The refused press leaves the caption and the status of the stopped run as they were.
    EXPECT_EQ(Status(0), QStringLiteral("Processing..."));

    // The stopped run ends on its own; its Status goes to the selected item.
    ASSERT_TRUE(WaitForEnd(0));
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    // One press restores "Play"; the next runs normally.
    ClickPlay();
    EXPECT_EQ(PlayButton()->text(), QStringLiteral("Play"));
    // Row 1 is short.wav, which runs normally once the stopped run is over.
    SelectRow(List(), 1);
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(1));
    EXPECT_EQ(Status(1), QStringLiteral("Complete"));
}

TEST_F(AppFormWorkflowTest, StatusGoesToTheProcessedItemWhateverIsSelectedAtTheEnd)
{
    const QString fifo = MakeFifo(QStringLiteral("held.wav"));
    AddFile(fifo);
    AddFile(Input(QStringLiteral("short.wav")));
    SelectRow(List(), 0);
    ClickPlay();
    ASSERT_TRUE(WaitFor([&] { return Runner()->ProcessInformation().dwProcessId != 0; }));
    // Changing the selection during the run must not move the final status to the newly selected
    // row.
    SelectRow(List(), 1); // the user picks another item meanwhile
    {
        // The writer feeds the FIFO so the tool can finish; WaitForEnd runs while the writer
        // lives, and leaving the block joins its thread.
        const TFifoWriter writer(fifo, Contents(Input(QStringLiteral("short.wav"))));
        ASSERT_TRUE(WaitForEnd(0));
    }
    EXPECT_EQ(Status(0), QStringLiteral("Complete"));
    // The row selected at the end keeps its empty status.
    EXPECT_EQ(Status(1), QString());
}

TEST_F(AppFormWorkflowTest, WithNothingSelectedAtTheEndTheProcessedItemGetsTheStatus)
{
    const QString fifo = MakeFifo(QStringLiteral("held.wav"));
    AddFile(Input(QStringLiteral("short.wav")));
    AddFile(fifo);
    SelectRow(List(), 1);
    ClickPlay();
    ASSERT_TRUE(WaitFor([&] { return Runner()->ProcessInformation().dwProcessId != 0; }));
    // With no selection left when the run ends, the status still has to find row 1.
    List()->clearSelection();
    {
        // Same pattern as above: the write lets the held run over row 1 complete.
        const TFifoWriter writer(fifo, Contents(Input(QStringLiteral("short.wav"))));
        ASSERT_TRUE(WaitForEnd(1));
    }
    EXPECT_EQ(Status(1), QStringLiteral("Complete"));
    EXPECT_EQ(Status(0), QString());
}

TEST_F(AppFormWorkflowTest, LogHoldsTheLinesOfAllRunsInOrder)
{
    AddFile(Input(QStringLiteral("short.wav")));
    AddFile(Input(QStringLiteral("short.mp3")));
    for (int i = 0; i < 2; ++i) {
        SelectRow(List(), i);
        ClickPlay();
        ASSERT_TRUE(WaitForEnd(i));
        ClickPlay(); // stops the playback
        ASSERT_TRUE(WaitForPlayCaption());
    }
    const QString log = Log();
    // ffmpeg names each input in its banner as "from '<path>'", so the position of each banner
    // shows which run's lines came first.
    const qsizetype first = log.indexOf(QStringLiteral("from '%1'").arg(Input(QStringLiteral("short.wav"))));
    const qsizetype second = log.indexOf(QStringLiteral("from '%1'").arg(Input(QStringLiteral("short.mp3"))));
    EXPECT_GE(first, 0) << log.toStdString();
    // The second run's lines come after the first, so the log keeps earlier runs instead of
    // replacing them.
    EXPECT_GT(second, first) << log.toStdString();
    // The log widget is kept up to date even though it is not visible.
    EXPECT_FALSE(Child<QPlainTextEdit>("Memo1")->isVisible());
}

TEST_F(AppFormWorkflowTest, AwkwardFileNamesWork)
{
    for (const QString &name : SoundInputs::AwkwardNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = FData.filePath(name + QStringLiteral(".wav"));
        // Each awkward name is a copy of short.wav under FData, so only the name differs between
        // rounds.
        ASSERT_TRUE(QFile::copy(Input(QStringLiteral("short.wav")), path));
        AddFile(path);
        // Every name is new, so each add appends and the new row is the last one.
        const int index = RowCount(List()) - 1;
        SelectRow(List(), index);
        ClickPlay();
        ASSERT_TRUE(WaitForEnd(index));
        EXPECT_EQ(Status(index), QStringLiteral("Complete")) << Log().toStdString();
        // Stops the playback so the next round's Play press starts a run instead of stopping
        // sound.
        ClickPlay();
        ASSERT_TRUE(WaitForPlayCaption());
    }
}

TEST_F(AppFormWorkflowTest, CustomWithoutSamplesEndsWithError)
{
    AddFile(Input(QStringLiteral("short.wav")));
    ChooseEffect(QStringLiteral("Custom"));
    Child<QSlider>("TrackBar1")->setValue(100); // rate 10
    Child<QSlider>("TrackBar2")->setValue(200); // tempo 100
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    // The tool succeeded and wrote a WAV header with nothing after it.
    EXPECT_GT(QFile(WorkFile()).size(), 0);
    EXPECT_FALSE(SoundFileHasSamples(WorkFile()));
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_FALSE(Player()->IsPlaying());
}

// The file size limit makes the tool die half-way through writing, as on a
// full disk: the partial result holds sound but is no result.
TEST_F(AppFormWorkflowTest, ToolFailingHalfWayEndsWithErrorDespiteAPartialFile)
{
    AddFile(Input(QStringLiteral("long.wav")));
    ChooseEffect(QStringLiteral("Echo (Indoor)"));
    // The old limit is kept so it can be restored once the run is over.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // 256 KiB: the long input's processed result is bigger, so the tool is stopped part-way
    // through writing.
    small.rlim_cur = 256 * 1024;
    // setrlimit changes the limit of this process, and a child inherits its parent's resource
    // limits, so the tool runs under it.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ClickPlay();
    const bool ended = WaitForEnd(0);
    // Restored right after the wait and before the ASSERT, so a time-out cannot leave the small
    // limit on the rest of the suite.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(ended);
    // A non-zero exit code shows the tool itself failed, while the check below shows the partial
    // file still holds sound.
    EXPECT_NE(Runner()->ExitCode(), 0u);
    EXPECT_TRUE(SoundFileHasSamples(WorkFile()));
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    EXPECT_FALSE(SaveButton()->isEnabled());
}

TEST_F(AppFormWorkflowTest, ProgressRunsToItsEndInTheStatusCell)
{
    AddFile(Input(QStringLiteral("long.wav")));
    ChooseEffect(QStringLiteral("Robot"));
    QList<QVariant> seen;
    // FForm is the connection's context, so the connection goes away when the window is destroyed.
    QObject::connect(List()->model(), &QAbstractItemModel::dataChanged, FForm.get(),
                     [&](const QModelIndex &ATopLeft, const QModelIndex &, const QList<int> &) {
                         // Only changes whose top-left cell is row 0's status cell are recorded,
                         // in the order the model reported them.
                         if (ATopLeft.row() == 0 && ATopLeft.column() == 1)
                             seen << ATopLeft.data(TStatusProgressDelegate::ProgressRole);
                     });
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(0));
    ASSERT_EQ(Status(0), QStringLiteral("Complete"));

    // Busy until the length is known, then rising to the end; no bar afterwards.
    QList<double> values;
    for (const QVariant &value : seen)
        if (value.isValid())
            values << value.toDouble();
    ASSERT_FALSE(values.isEmpty());
    // The first valid progress value is Indeterminate: the bar shows busy before the tool has
    // reported the length of the input.
    EXPECT_DOUBLE_EQ(values.constFirst(), TStatusProgressDelegate::Indeterminate);
    QList<double> fractions;
    std::copy_if(values.begin(), values.end(), std::back_inserter(fractions),
                 [](double AValue) { return AValue >= 0; });
    ASSERT_FALSE(fractions.isEmpty()) << "the bar never showed how far the run had come";
    // Fractions never go down, and the last is at least 0.99, so the bar rises to its end.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GE(fractions.constLast(), 0.99);
    // Once the run is complete the role holds no value, so no bar is drawn over the status.
    EXPECT_FALSE(CellData(List(), 0, 1, TStatusProgressDelegate::ProgressRole).isValid());
}

// ---- Saving ----------------------------------------------------------------

class AppFormSaveTest : public AppFormWorkflowTest
{
protected:
    // One completed run; its playback stopped.
    void SetUp() override
    {
        // An ASSERT failing in the base SetUp returns from it; the checks below then fail on the
        // missing window or row.
        AppFormWorkflowTest::SetUp();
        AddFile(Input(QStringLiteral("short.wav")));
        ChooseEffect(QStringLiteral("Echo (Mountains)"));
        ClickPlay();
        ASSERT_TRUE(WaitForEnd(0));
        ASSERT_EQ(Status(0), QStringLiteral("Complete"));
        // Stops the playback a completed run starts, so the tests begin with Play on the button.
        ClickPlay();
        ASSERT_TRUE(WaitForPlayCaption());
        // Dropped so a test counts only the dialogs its own actions open, not the add dialog used
        // here.
        FDialogs.clear();
    }

    // Saving goes on while the event loop turns: waits for its box.
    void ExpectCompleted(const QString &APath)
    {
        // A save finishes while the event loop turns, so the completion box may arrive after
        // trigger returns.
        ASSERT_TRUE(WaitFor([&] { return !FMessages.isEmpty(); }));
        ASSERT_EQ(FMessages.size(), 1);
        // The text separates its parts with "\r\r".
        EXPECT_EQ(FMessages[0].Text, QStringLiteral("Completed!\r\rLocation: ") + APath);
        EXPECT_EQ(FMessages[0].Caption, QStringLiteral("Complete"));
        EXPECT_EQ(FMessages[0].Icon, TUserDialogs::IconInformation);
        FMessages.clear();
    }
};

TEST_F(AppFormSaveTest, WavThenMp3WithTheDialogRememberingTheName)
{
    // Quotes, an apostrophe, a dollar sign and non-ASCII letters in one name.
    const QString wav = FData.filePath(QStringLiteral("say \"hi\" it's $5 Ærø.wav"));
    FAnswers << wav;
    Child<QAction>("SaveasWAV2")->trigger(); // the File menu entry
    ASSERT_EQ(FDialogs.size(), 1);
    EXPECT_TRUE(FDialogs[0].Save);
    EXPECT_EQ(FDialogs[0].Request.Filter, QStringLiteral("WAV File (*.wav)|*.wav"));
    EXPECT_EQ(FDialogs[0].Request.DefaultExt, QStringLiteral("wav"));
    // The proposal is the input's base name, " - ", the effect name and the save type's extension,
    // for example "short - Echo (Mountains).wav".
    EXPECT_TRUE(FDialogs[0].Request.FileName.endsWith(QStringLiteral("/short - Echo (Mountains).wav")))
        << FDialogs[0].Request.FileName.toStdString();
    EXPECT_EQ(FDialogs[0].Request.Options,
              TUserDialogs::ofOverwritePrompt | TUserDialogs::ofHideReadOnly | TUserDialogs::ofEnableSizing);
    ExpectCompleted(wav);
    // A WAV save is a byte-for-byte copy of the work file.
    EXPECT_EQ(Contents(wav), Contents(WorkFile()));
    EXPECT_EQ(SoundInputs::Probe(wav).FormatName, QStringLiteral("wav"));

    const QString mp3 = FData.filePath(QStringLiteral("say \"hi\" it's $5 Ærø.mp3"));
    FAnswers << mp3;
    Child<QAction>("SaveasMP31")->trigger(); // the popup entry
    ASSERT_EQ(FDialogs.size(), 2);
    EXPECT_EQ(FDialogs[1].Request.Filter, QStringLiteral("MP3 File (*.mp3)|*.mp3"));
    EXPECT_EQ(FDialogs[1].Request.DefaultExt, QStringLiteral("mp3"));
    // The second dialog proposes the file just saved, full path and .wav extension included.
    EXPECT_EQ(FDialogs[1].Request.FileName, wav);
    ExpectCompleted(mp3);
    const SoundInputs::TProbe probe = SoundInputs::Probe(mp3);
    EXPECT_EQ(probe.FormatName, QStringLiteral("mp3"));
    EXPECT_GT(probe.Duration, 0.5); // the echo lengthens the half second

    // Cancel: nothing happens.
    Child<QAction>("SaveasMP32")->trigger();
    Child<QAction>("SaveasWAV1")->trigger();
    EXPECT_EQ(FDialogs.size(), 4);
    EXPECT_TRUE(FMessages.isEmpty());
}

// The dialogs open in the music folder at first, then where the user went last;
// a save proposes the processed file's name with the effect.
TEST_F(AppFormSaveTest, DialogsStartInTheFolderUsedLastOrTheMusicFolder)
{
    // A music folder under FData that the XDG user-dirs file below points to.
    const QString music = FData.filePath(QStringLiteral("Tunes"));
    ASSERT_TRUE(QDir().mkpath(music));
    {
        // user-dirs.dirs under XDG_CONFIG_HOME is where XDG_MUSIC_DIR is read from.
        QFile dirs(ConfigFolder->filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_MUSIC_DIR=\"" + music.toUtf8() + "\"\n");
    }
    // Any folder an earlier dialog left in the settings is cleared, so the first dialog has only
    // the music folder to start from.
    SettingsStore().WriteString(QStringLiteral("Settings"), QStringLiteral("LastFolder"), QString());

    QTemporaryDir elsewhere;
    // The save goes to a folder that is neither the music folder nor FData.
    FAnswers << elsewhere.filePath(QStringLiteral("mine.mp3"));
    Child<QAction>("SaveasMP31")->trigger();
    ExpectCompleted(elsewhere.filePath(QStringLiteral("mine.mp3")));
    // Cancelled, and still recorded: this dialog starts in the folder of the save just made.
    Child<QAction>("AddSoundFile1")->trigger(); // cancelled
    // The folder used last is removed, so the next dialog must fall back.
    ASSERT_TRUE(QDir(elsewhere.path()).removeRecursively());
    Child<QAction>("AddSoundFile1")->trigger();
    // The config folder is shared by the whole suite, so the music folder setting is removed
    // before other tests run.
    QFile::remove(ConfigFolder->filePath(QStringLiteral("user-dirs.dirs")));

    // Three dialogs: the save, the cancelled add and the add after the folder was removed.
    ASSERT_EQ(FDialogs.size(), 3);
    EXPECT_EQ(FDialogs[0].Request.Folder, music);
    EXPECT_EQ(FDialogs[0].Request.FileName, music + QStringLiteral("/short - Echo (Mountains).mp3"));
    EXPECT_EQ(FDialogs[1].Request.Folder, elsewhere.path()) << "the folder used last";
    EXPECT_EQ(FDialogs[2].Request.Folder, music) << "the folder used last is gone";
}

TEST_F(AppFormSaveTest, FailuresAreReported)
{
    // The box says why, as the command-line mode does.
    for (const char *name : {"a.mp3", "a.wav"}) {
        // A target whose folders do not exist, so the save fails.
        FAnswers << FData.filePath(QStringLiteral("no/such/folder/") + QString::fromUtf8(name));
        // The popup entry matching the target's extension.
        Child<QAction>(QByteArray(name).endsWith("mp3") ? "SaveasMP31" : "SaveasWAV1")->trigger();
        // Checked without waiting: the failure box is already there when trigger returns, unlike a
        // completed save, which ExpectCompleted waits for.
        ASSERT_EQ(FMessages.size(), 1) << name;
        const QString head = QByteArray(name).endsWith("mp3") ? QStringLiteral("MP3 Conversion Failed!\r\r")
                                                               : QStringLiteral("WAV Save Failed!\r\r");
        EXPECT_TRUE(FMessages[0].Text.startsWith(head)) << FMessages[0].Text.toStdString();
        EXPECT_TRUE(FMessages[0].Text.contains(QStringLiteral("No such file or directory")))
            << FMessages[0].Text.toStdString();
        EXPECT_EQ(FMessages[0].Caption, QStringLiteral("Error"));
        FMessages.clear();
    }

    // No result left to save: no dialog.
    ASSERT_TRUE(QFile::remove(WorkFile()));
    // Clears the dialogs of the failed saves above, so the check below sees only what the warnings
    // might open.
    FDialogs.clear();
    Child<QAction>("SaveasMP31")->trigger();
    ExpectOneMessage("No file to save!", "Warning", TUserDialogs::IconWarning);
    Child<QAction>("SaveasWAV1")->trigger();
    ExpectOneMessage("No file to save!", "Warning", TUserDialogs::IconWarning);
    EXPECT_TRUE(FDialogs.isEmpty());
}

TEST_F(AppFormSaveTest, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
    const QString fifo = FData.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = FData.filePath(QStringLiteral("null.wav"));
    // A symbolic link to the null device, so the target the save would follow is a character
    // device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    const struct
    {
        const char *Action;
        QString Target, Kind;
    } rows[] = {{"SaveasMP31", fifo, QStringLiteral("a named pipe (FIFO)")},
                {"SaveasWAV1", fifo, QStringLiteral("a named pipe (FIFO)")},
                {"SaveasWAV1", link, QStringLiteral("a character device")},
                {"SaveasMP31", link, QStringLiteral("a character device")}};
    for (const auto &row : rows) {
        // Each case is traced by action and target, since the same targets are used with both save
        // types.
        SCOPED_TRACE(row.Action + (": " + row.Target.toStdString()));
        FAnswers << row.Target;
        Child<QAction>(row.Action)->trigger();
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_EQ(FMessages[0].Text,
                  QStringLiteral("The output \"%1\" is %2, not a regular file; nothing is saved there.")
                      .arg(row.Target, row.Kind));
        EXPECT_EQ(FMessages[0].Caption, QStringLiteral("Error"));
        EXPECT_EQ(FMessages[0].Icon, TUserDialogs::IconError);
        FMessages.clear();
    }
    struct stat status
    {};
    // The FIFO is still a FIFO: the refusal did not replace it with a regular file.
    EXPECT_TRUE(stat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    // The link still points to /dev/null: the refusal did not replace the link either.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/null"));
}

TEST_F(AppFormWorkflowTest, FileMenuSaveEntriesDoNothingWhileSaveIsDisabled)
{
    // A result from an earlier session is there, but nothing completed yet.
    QDir().mkpath(QFileInfo(WorkFile()).path());
    // The work file exists before any run of this window, yet Save stays disabled.
    ASSERT_TRUE(QFile::copy(Input(QStringLiteral("short.wav")), WorkFile()));
    ASSERT_FALSE(SaveButton()->isEnabled());
    FAnswers << FData.filePath(QStringLiteral("x.wav"));
    // The two File menu entries; neither opens a dialog or a box while Save is disabled.
    Child<QAction>("SaveasWAV2")->trigger();
    Child<QAction>("SaveasMP32")->trigger();
    EXPECT_TRUE(FDialogs.isEmpty());
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(AppFormSaveTest, SaveButtonDoesNotReopenTheMenuItJustClosed)
{
    // The menu the Save button opens.
    QMenu *menu = Child<QMenu>("PopupMenu1");
    int shown = 0;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++shown;
        // The close is queued rather than done inside aboutToShow, so the menu is shown and then
        // closed again by the event loop.
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    // Each click returns once the menu has closed again. The press that
    // closes an open popup also reaches the button: right after the close it
    // must not reopen the menu; a later press does.
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    // The menu records the Save button as the control that opened it.
    EXPECT_EQ(menu->property("PopupComponent").value<QObject *>(), SaveButton());
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    // After 150 ms the press is no longer taken as the one that closed the menu, so the next click
    // opens it again.
    QTest::qWait(150);
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    EXPECT_EQ(shown, 2);
    // Only the menu opened; no save dialog came of these clicks.
    EXPECT_TRUE(FDialogs.isEmpty());
}

// ---- Workflow faults ---------------------------------------------------------

TEST_F(AppFormWorkflowTest, AFileInTheWayOfTheWorkFileEndsInErrorInsteadOfAQuestion)
{
    // Something the run cannot delete sits where it writes (here a folder):
    // the tool asks on its input whether to replace it, and must be told no.
    EXPECT_TRUE(WorkFile().endsWith(QStringLiteral("/output.wav"))) << "the first window keeps the usual name";
    // A folder with a child inside cannot be removed as a file, so the run cannot clear the way to
    // its work file.
    ASSERT_TRUE(QDir().mkpath(WorkFile() + QStringLiteral("/kept")));
    AddFile(Input(QStringLiteral("short.wav")));
    ClickPlay();
    // The shorter limit turns a tool left waiting on its question into a failure after 20 seconds
    // instead of a minute.
    ASSERT_TRUE(WaitForEnd(0, 20000)) << Log().toStdString();
    EXPECT_EQ(Status(0), QStringLiteral("Error"));
    // The folder and its child are untouched after the run.
    EXPECT_TRUE(QFileInfo(WorkFile() + QStringLiteral("/kept")).isDir());
    EXPECT_FALSE(SaveButton()->isEnabled());
}

TEST_F(AppFormWorkflowTest, TheStatusColumnShowsProcessingAndItsBarWhole)
{
    AddFile(MakeFifo(QStringLiteral("held.wav")));
    ClickPlay();
    // The status is set within the click itself, before the tool has produced anything.
    ASSERT_EQ(Status(0), QStringLiteral("Processing..."));
    const QHeaderView *header = List()->header();
    // The path and status columns share the whole viewport width.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), List()->viewport()->width());
    // The room the item view leaves for text within a cell.
    const int margin = List()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, List()) + 1;
    const int room = header->sectionSize(1) - 2 * margin;
    // The whole word "Processing..." fits in the status column without being cut.
    EXPECT_GE(room, List()->fontMetrics().horizontalAdvance(QStringLiteral("Processing...")));
    // Long paths are shortened in the middle, so both their start and the file name stay visible.
    EXPECT_EQ(List()->textElideMode(), Qt::ElideMiddle);
}

TEST_F(AppFormSaveTest, SaveIsUnavailableFromTheStartOfARunUntilOneCompletes)
{
    // With an answer queued, all four entries are tried; since no dialog or box appears, none of
    // them did anything.
    const auto expectNoSave = [&](const char *AWhen) {
        SCOPED_TRACE(AWhen);
        EXPECT_FALSE(SaveButton()->isEnabled());
        FAnswers << FData.filePath(QStringLiteral("x.wav"));
        for (const char *entry : {"SaveasWAV2", "SaveasMP32", "SaveasWAV1", "SaveasMP31"})
            Child<QAction>(entry)->trigger();
        EXPECT_TRUE(FDialogs.isEmpty());
        EXPECT_TRUE(FMessages.isEmpty());
        // The unused answer is dropped so it cannot answer a later dialog.
        FAnswers.clear();
    };
    // Row 0 is the completed file from SetUp; the FIFO becomes row 1.
    AddFile(MakeFifo(QStringLiteral("held.wav"))); // the tool waits on it
    // Drops the add dialog, so the checks count only what the save entries open.
    FDialogs.clear();
    SelectRow(List(), 1);
    ClickPlay();
    ASSERT_TRUE(WaitFor([&] { return Runner()->ProcessInformation().dwProcessId != 0; }));
    expectNoSave("while the run is under way");
    // Stopping before anything was written ends the run as Error.
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(1));
    ASSERT_EQ(Status(1), QStringLiteral("Error"));
    expectNoSave("after a run that did not complete");
}

TEST_F(AppFormSaveTest, TheLastResultIsProcessedAgainWithoutBeingLost)
{
    // The work file itself becomes row 1, so the run reads its input from the file it also writes.
    AddFile(WorkFile());
    SelectRow(List(), 1);
    ClickPlay();
    ASSERT_TRUE(WaitForEnd(1));
    EXPECT_EQ(Status(1), QStringLiteral("Complete")) << Log().toStdString();
    // The rerun still leaves sound in the work file.
    EXPECT_TRUE(SoundFileHasSamples(WorkFile()));
}

// ---- Saving while the window stays responsive --------------------------------

class AppFormLongSaveTest : public AppFormSaveTest
{
protected:
    // The result becomes a long one, so its conversion is still under way
    // when the test acts; the target exists already.
    void SetUp() override
    {
        // Starts from one completed, stopped run with its save dialogs cleared.
        AppFormSaveTest::SetUp();
        // The work file is replaced by ten minutes of sine at 8000 samples a second: -y overwrites
        // the existing file and -v error keeps ffmpeg quiet unless something fails.
        ASSERT_EQ(RunFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=600"),
                             QStringLiteral("-ar"), QStringLiteral("8000"), WorkFile()})
                      .ExitCode,
                  0);
        // The target exists before the save, so the checks can see whether it is kept as it was.
        QFile file(FTarget);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's older file");
    }

    QStringList SaveFolderFiles() const
    {
        // Hidden and system files are listed too, so a hidden file left beside the target would
        // also count.
        return QDir(FSaveFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    void ExpectTargetAsItWas() const
    {
        EXPECT_EQ(Contents(FTarget), QByteArray("the user's older file"));
        EXPECT_EQ(SaveFolderFiles(), QStringList{QStringLiteral("old.mp3")}) << "a file left beside the target";
    }

    // Declared before FTarget, whose initializer uses it: members are initialized in declaration
    // order.
    QTemporaryDir FSaveFolder;
    const QString FTarget = FSaveFolder.filePath(QStringLiteral("old.mp3"));
};

TEST_F(AppFormLongSaveTest, Mp3SaveShowsAModalProgressWhoseCancelKeepsTheTarget)
{
    FAnswers << FTarget;
    // The conversion runs while the event loop turns, so the progress dialog is waited for, not
    // expected at once.
    Child<QAction>("SaveasMP31")->trigger(); // returns at once: the conversion goes on
    QProgressDialog *progress = nullptr;
    // The dialog is found by its object name, as it may not exist yet when the wait starts.
    ASSERT_TRUE(WaitFor([&] {
        progress = FForm->findChild<QProgressDialog *>(QStringLiteral("SaveProgress"));
        return progress && progress->isVisible();
    }));
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    EXPECT_EQ(progress->parentWidget(), FForm.get());
    // Two files while the conversion runs: the old target and the conversion's own output beside
    // it.
    EXPECT_EQ(SaveFolderFiles().size(), 2) << "the conversion's own file beside the target";

    // A second save is not offered while one is under way.
    Child<QAction>("SaveasWAV1")->trigger();
    // Still one dialog: the WAV entry opened nothing while the MP3 save was under way.
    EXPECT_EQ(FDialogs.size(), 1);

    QPushButton *cancel = progress->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // After Cancel the progress dialog goes away.
    ASSERT_TRUE(WaitFor([&] { return !FForm->findChild<QProgressDialog *>(QStringLiteral("SaveProgress")); }));
    EXPECT_TRUE(FMessages.isEmpty()) << "a cancelled save is no failure";
    // The old target keeps its contents and the conversion's own file is gone.
    ExpectTargetAsItWas();
}

// A stop from outside: SIGTERM, Ctrl+C in the terminal, the terminal closed.
class AppFormSignalDuringSaveTest : public AppFormLongSaveTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(AppFormSignalDuringSaveTest, EndsTheLoopAndLeavesNothingBehind)
{
    const int signal = GetParam();
    // While this object lives, a termination signal ends the event loop rather than the program.
    const TQuitOnTermination quitOnTermination;
    FAnswers << FTarget;
    Child<QAction>("SaveasMP31")->trigger();
    // The conversion has already started its own file beside the target when the signal comes.
    ASSERT_EQ(SaveFolderFiles().size(), 2);
    // The window's main loop, ended by the signal instead of the whole program.
    QTimer::singleShot(100, [signal] { raise(signal); });
    // The loop returns 128 plus the signal number, the usual exit status for a signal; SIGTERM,
    // which is 15, gives 143.
    EXPECT_EQ(QCoreApplication::exec(), 128 + signal);
    FForm.reset(); // what the exit does next
    ExpectTargetAsItWas();
}

INSTANTIATE_TEST_SUITE_P(Mp3Save, AppFormSignalDuringSaveTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &AInfo) { return std::string(sigabbrev_np(AInfo.param)); });

} // namespace

namespace {

TEST(AppFormWithoutDataFolder, ResultsGoToANewFileAndTheUsersOwnStaysAsItWas)
{
    // The data folder cannot be made (a file stands where it would go), so
    // the window works in the current folder, where the user keeps a file
    // named like the usual work file.
    QTemporaryDir home;
    // The current folder for this test, in which the window has to work.
    QTemporaryDir current;
    const QString blocker = home.filePath(QStringLiteral("data"));
    // A plain file at the data folder path, so no folder can be made there.
    QFile(blocker).open(QIODevice::WriteOnly);
    // Both settings are restored when the test ends, as TScopedEnv undoes its change when
    // destroyed.
    const TScopedEnv data("XDG_DATA_HOME", blocker.toUtf8());
    const TScopedEnv config("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString before = QDir::currentPath();
    // The current folder is changed for the whole process and set back after the window is gone.
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    const QString users = current.filePath(QStringLiteral("output.wav"));
    {
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own output.wav");
    }
    const QString input = current.filePath(QStringLiteral("in.wav"));
    // A half-second input beside the user's own "output.wav".
    ASSERT_TRUE(SoundInputs::Make(input, 0.5));
    QList<TMessage> messages;
    TUserDialogs::SetMessageAnswer([&](const QString &AText, const QString &ACaption, int AIcon) {
        messages.append({AText, ACaption, AIcon});
    });
    // Cleared before the window is built, as SetUp does, once XDG_DATA_HOME has changed.
    AppDataFolder.clear();
    QString workFile;
    {
        // The window lives only in this block, so it is destroyed before the checks on the files
        // it leaves.
        TAppForm form(nullptr, VersionFixture::TonaraExecutable());
        // The input is added without a dialog.
        form.OpenSoundFiles({input});
        form.show();
        // Made absolute, since the work file here lies in the current folder, which is reset
        // before the checks.
        workFile = QFileInfo(WorkFile()).absoluteFilePath();
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonPlay")), Qt::LeftButton);
        auto *list = form.findChild<QTreeView *>(QStringLiteral("ListView1"));
        // EXPECT rather than ASSERT: an ASSERT would return from the test and leave the current
        // folder and message answer unchanged for later tests.
        EXPECT_TRUE(WaitFor([&] { return CellText(list, 0, 1) == QStringLiteral("Complete"); }));
        EXPECT_TRUE(SoundFileHasSamples(workFile));
    }
    TUserDialogs::SetMessageAnswer({});
    QDir::setCurrent(before);
    // The work file is a new name, not the user's "output.wav".
    EXPECT_NE(workFile, users);
    ASSERT_FALSE(messages.isEmpty());
    // The first box ends by naming the file where the results go.
    EXPECT_TRUE(messages[0].Text.endsWith(QStringLiteral("\n\nResults go to: ") + workFile))
        << messages[0].Text.toStdString();
    QFile file(users);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own output.wav"));
    // The window's own work file is removed when the window is destroyed.
    EXPECT_FALSE(QFileInfo::exists(workFile)) << "the window's own work file goes with it";
}

} // namespace

namespace {

// Fast Play/Stop presses, then the window closed about a second after a last
// Play, round after round: the window must close every time, its children gone.
// A hang prints every thread's stack. TONARA_STRESS_ROUNDS sets the rounds.
TEST_F(AppFormWorkflowTest, FastPlayStopThenClosingSoonAfterAPlayNeverHangs)
{
    // A positive value sets the number of rounds; unset, zero, negative or unreadable values leave
    // 4.
    const int rounds = qEnvironmentVariableIntValue("TONARA_STRESS_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TONARA_STRESS_ROUNDS")
                           : 4;
    const QString input = Input(QStringLiteral("long.wav"));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // A round that takes over 60 seconds is reported as a hang.
        const THangWatch watch(60, "a round of Play/Stop presses and closing the window");
        // Round 0 uses the window from SetUp; every later round builds a new one, since the
        // previous round destroyed it.
        if (round > 0) {
            FForm = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
            FForm->show();
        }
        AddFile(input);
        // Twelve presses alternate Play and Stop, with Play refused at times when it comes too
        // soon after a Stop.
        for (int press = 0; press < 12; ++press) {
            ClickPlay();
            // The pause runs from 0 to 39 ms and shifts each round: round 0 waits 0, 7, 14 ms and
            // so on, and press 6 waits 42 % 40 = 2 ms.
            QTest::qWait((press * 7 + round * 3) % 40); // from at once to a started child
        }
        // If the presses ended on Play, one more press starts a run, so the window is always
        // closed soon after a Play.
        if (PlayButton()->text() == QStringLiteral("Play"))
            ClickPlay();
        QTest::qWait(1000);
        // Read before the window is destroyed; 0 when no child has started.
        const qint64 child = Runner()->ProcessInformation().dwProcessId;
        // The window is closed and then destroyed, which must end any run still under way.
        FForm->close();
        FForm.reset();
        FMessages.clear(); // a press that came too soon after a Stop is told so
        if (child != 0) {
            // On Linux /proc/<pid> disappears once the process has ended and been reaped, so its
            // absence shows no child is left behind.
            EXPECT_TRUE(WaitFor([child] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(child)); }, 20000))
                << "the tool is killed and reaped";
        }
    }
}

} // namespace
