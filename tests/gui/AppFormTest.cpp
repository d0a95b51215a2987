/*
 * Google Test suite that drives the main window, TAppForm, through Qt Test and checks what a user
 * would see. It covers the identity read from an executable's version block, the data folders
 * created under XDG_DATA_HOME, row and button geometry, menu entries, the effect list with its
 * Custom rows, accessible names, online help, Exit and About. The fixture points XDG_DATA_HOME at
 * a fresh temporary folder and records message boxes in FMessages instead of showing them, so no
 * test blocks on a modal box. Each test builds its form through CreateForm and finds widgets by
 * object name through Child.
 */
#include "gui/AppForm.h"
#include "gui/GuiBuildSettings.h"

#include "effects/EffectChoice.h"
#if TONARA_ONLINE
#include "gui/FeedbackForm.h"
#endif
#include "gui/LiveVoiceForm.h"
#include "gui/ProcessAllDialog.h"
#include "gui/RecorderForm.h"
#include "gui/TranslateForm.h"
#include "gui/UserDialogs.h"
#include "i18n/Language.h"
#include "identity/AppIdentity.h"
#include "support/RecordedMessage.h"
#include "support/ScopedEnv.h"
#include "support/TestConfigFolder.h"
#include "support/UrlCatcher.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

#include "support/QtPrinters.h"

namespace {

// Each test gets its own fixture object, so the temporary folder and the recorded messages start
// empty every time; only the config folder is shared across the suite.
class AppFormTest : public ::testing::Test
{
protected:
    // The config folder is created once before the first test and removed after the last one.
    static void SetUpTestSuite() { TTestConfigFolder::Create(); }
    static void TearDownTestSuite() { TTestConfigFolder::Remove(); }

    // The form reads its environment and fills global identity strings while it is constructed, so
    // all of this must be in place before CreateForm runs.
    void SetUp() override
    {
        // The "data" folder does not exist yet, so the form has to create it and every level below
        // it.
        FDataHome = FFolder.filePath(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", FDataHome.toUtf8());
        // These globals outlive each form; clearing them stops a value left by an earlier test
        // from satisfying this test's checks.
        AppCompanyName.clear();
        AppProductName.clear();
        AppVersion.clear();
        AppTitle.clear();
        AppDataFolder.clear();
        // Each box the form would show is appended as text, caption and icon, so tests can count
        // the boxes and compare them without any window appearing.
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &ACaption, int AIcon) {
            FMessages.append({AText, ACaption, AIcon});
        });
    }

    void TearDown() override
    {
        // The recorder captures this fixture and its FMessages, so it is replaced before the
        // fixture is destroyed.
        TUserDialogs::SetMessageAnswer({});
        qunsetenv("XDG_DATA_HOME");
    }

    // By default the form uses the fixture executable, whose version block carries the expected
    // identity; tests pass other paths to try missing or partial blocks. The form has no parent,
    // so the returned pointer is its only owner.
    std::unique_ptr<TAppForm> CreateForm(const QString &AExecutable = VersionFixture::TonaraExecutable())
    {
        return std::make_unique<TAppForm>(nullptr, AExecutable);
    }

    // A missing child records a non-fatal failure that names it but still returns nullptr, so
    // callers that go on to use the pointer either assert on it first or rely on the name being
    // present.
    template <typename T> static T *Child(const QObject *AForm, const char *AName)
    {
        T *child = AForm->findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }

    static QString ConfigFile() { return TTestConfigFolder::FilePath(QStringLiteral("Quillaby/Tonara.conf")); }

    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir FFolder;
    QString FDataHome;
    // One entry per message box, in the order the form raised them.
    QList<TMessage> FMessages;
};

// The title and globals come from the version block; the data folder is the data home plus company
// and product folders, with a trailing slash, and the work file sits inside it.
TEST_F(AppFormTest, IdentityComesFromTheExecutablesVersionBlock)
{
    const auto form = CreateForm();
    EXPECT_TRUE(FMessages.isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillaby - Tonara"));
    EXPECT_EQ(AppCompanyName, QStringLiteral("Quillaby"));
    EXPECT_EQ(AppProductName, QStringLiteral("Tonara"));
    EXPECT_EQ(AppVersion, QStringLiteral("1.0"));
    EXPECT_EQ(AppTitle, QStringLiteral("Quillaby - Tonara"));
    // The trailing slash lets callers append a file name directly, as WorkFile's value shows.
    EXPECT_EQ(AppDataFolder, FDataHome + QStringLiteral("/Quillaby/Tonara/"));
    EXPECT_TRUE(QDir(AppDataFolder).exists());
    EXPECT_EQ(WorkFile(), FDataHome + QStringLiteral("/Quillaby/Tonara/output.wav"));
}

TEST_F(AppFormTest, DataFoldersAreCreatedOneLevelAtATime)
{
    // Each value prepares the company and product paths differently before the form is created.
    enum TPrepare { Nothing, CompanyFolder, BothFolders, CompanyLink, CompanyFile, ProductFile };
    const struct
    {
        const char *Name;
        TPrepare Prepare;
        // The code also appears in the expected message text, whose second line reads "File
        // exists".
        int ErrorCode; // 0: no error box
    } cases[] = {
        {"nothing exists yet", Nothing, 0},
        {"company folder exists", CompanyFolder, 0},
        {"both folders exist", BothFolders, 0},
        {"company folder is a link", CompanyLink, 0},
        {"a file holds the company name", CompanyFile, 17},
        {"a file holds the product name", ProductFile, 17},
    };
    // Each case uses its own temporary home, so folders made by one case cannot affect the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir home;
        FDataHome = home.filePath(QStringLiteral("data"));
        // Set again for each case because the form reads it when it is constructed.
        qputenv("XDG_DATA_HOME", FDataHome.toUtf8());
        const QString company = FDataHome + QStringLiteral("/Quillaby");
        const QString product = company + QStringLiteral("/Tonara");
        QDir().mkpath(FDataHome);
        // ProductFile also needs the company folder, so that the product path can be a plain file
        // inside it.
        if (c.Prepare == CompanyFolder || c.Prepare == BothFolders || c.Prepare == ProductFile)
            QDir().mkpath(company);
        if (c.Prepare == BothFolders)
            QDir().mkpath(product);
        if (c.Prepare == CompanyLink) {
            QDir().mkpath(home.filePath(QStringLiteral("elsewhere")));
            // The company path becomes a link to a real folder elsewhere; the product folder must
            // then be created through the link, as checked below.
            QFile::link(home.filePath(QStringLiteral("elsewhere")), company);
        }
        // The path a plain file will occupy: the company path for CompanyFile, the product path
        // for every other case. It is used only when a file is created and in the expected
        // message.
        const QString blocker = c.Prepare == CompanyFile ? company : product;
        if (c.Prepare == CompanyFile || c.Prepare == ProductFile) {
            QFile file(blocker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // A file left in an existing company folder proves that the form reuses the folder rather
        // than replacing or emptying it.
        QFile marker(company + QStringLiteral("/keep.txt"));
        if (c.Prepare == CompanyFolder) {
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        // SetUp ran only once for the whole loop, so leftovers from the previous case are cleared
        // here.
        FMessages.clear();
        AppDataFolder.clear();

        const auto form = CreateForm();
        // The title comes from the version block, so it is right even when the folders cannot be
        // made.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillaby - Tonara"));
        if (c.ErrorCode == 0) {
            EXPECT_TRUE(FMessages.isEmpty());
            // Success: no box, the product folder exists, and the marker is present only in the
            // case that created it.
            EXPECT_EQ(AppDataFolder, product + QLatin1Char('/'));
            EXPECT_TRUE(QFileInfo(product).isDir());
            EXPECT_EQ(QFileInfo::exists(marker.fileName()), c.Prepare == CompanyFolder);
            if (c.Prepare == CompanyLink) {
                EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("elsewhere/Tonara"))).isDir());
            }
        } else {
            // Failure: exactly one box, and the output falls back to a new file in the current
            // folder.
            ASSERT_EQ(FMessages.size(), 1);
            // Results go to a new file in the current folder, never to a file of the user's.
            EXPECT_EQ(FMessages[0].Text, QStringLiteral("System Error.  Code: %1.\nFile exists\n%2\n\nResults go to: %3")
                                             .arg(c.ErrorCode)
                                             .arg(blocker, QFileInfo(WorkFile()).absoluteFilePath()));
            // The caption is the application name.
            EXPECT_EQ(FMessages[0].Caption, QCoreApplication::applicationName());
            EXPECT_EQ(FMessages[0].Icon, 16);
            // The data folder stays empty after a failed creation.
            EXPECT_EQ(AppDataFolder, QString());
            // The fallback name is "output-", six word characters and ".wav", for example
            // output-a1B2c3.wav.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^output-\\w{6}\\.wav$"))
                            .match(QFileInfo(WorkFile()).fileName())
                            .hasMatch())
                << WorkFile().toStdString();
            EXPECT_EQ(QFileInfo(WorkFile()).absolutePath(), QDir::currentPath());
            // The fallback file already exists once the form is built.
            EXPECT_TRUE(QFileInfo(WorkFile()).isFile());
        }
    }
}

// An executable without a readable version block yields one error box and empty identity strings,
// yet the window can still be shown.
TEST_F(AppFormTest, AnUnreadableIdentityIsReportedAndTheWindowStillOpens)
{
    const auto form = CreateForm(QStringLiteral("/bin/true"));
    ASSERT_EQ(FMessages.size(), 1);
    // Unlike the blocked-folder message, no path follows the system text, so the path line is
    // blank.
    EXPECT_EQ(FMessages[0].Text, QStringLiteral("System Error.  Code: 61.\nNo data available\n\nResults go to: ")
                                     + QFileInfo(WorkFile()).absoluteFilePath());
    EXPECT_EQ(FMessages[0].Icon, 16);
    EXPECT_EQ(form->windowTitle(), QString());
    EXPECT_EQ(AppCompanyName, QString());
    EXPECT_EQ(AppVersion, QString());
    EXPECT_EQ(AppDataFolder, QString());
    // With no company name known, no company folder is created under the data home.
    EXPECT_FALSE(QFileInfo::exists(FDataHome + QStringLiteral("/Quillaby")));

    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

TEST_F(AppFormTest, ABlockWithoutProductNameGivesAHalfCaption)
{
    // The block has one string table holding only CompanyName, a translation entry, and no fixed
    // file information.
    TVersionBlockBuilder builder;
    builder.AddStringTable(QStringLiteral("040904B0"), {{QStringLiteral("CompanyName"), QStringLiteral("Quillaby")}});
    builder.AddTranslation(0x0409, 1200);
    builder.OmitFixedFileInfo();
    // An executable carrying this block is made inside the test's temporary folder and passed to
    // the form.
    const auto form = CreateForm(VersionFixture::ExecutableWithBlock(FFolder.path(), QStringLiteral("half"), builder));
    EXPECT_TRUE(FMessages.isEmpty());
    // The separator stays in the title even though the product name is empty.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillaby - "));
    // The value the test expects for the version when the fixed file information is left out.
    EXPECT_EQ(AppVersion, QStringLiteral("65535.65535"));
}

// Checks exact pixel geometry: a 520x370 central area centred on the screen, and Tahoma at 8
// points.
TEST_F(AppFormTest, LayoutRowsFontsAndSizes)
{
    const auto form = CreateForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    EXPECT_EQ(form->centralWidget()->size(), QSize(520, 370));
    const QPoint screenCentre = form->screen()->availableGeometry().center();
    // Allows one pixel of rounding when an odd difference in size is halved.
    EXPECT_LE((form->frameGeometry().center() - screenCentre).manhattanLength(), 1);
    EXPECT_EQ(form->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form->font().pointSize(), 8);

    // Rows from top to bottom; hidden rows take no room.
    const struct
    {
        const char *Name;
        bool Visible;
        int Top;
        int Height;
    } rows[] = {
        {"ListView1", true, 0, 301}, {"Memo1", false, -1, 105}, {"Panel2", true, 301, 35},
        {"Panel3", false, -1, 42},   {"Panel4", false, -1, 42}, {"Panel1", true, 336, 34},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const QWidget *widget = Child<QWidget>(form.get(), row.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->isVisible(), row.Visible);
        if (row.Visible) {
            EXPECT_EQ(widget->geometry(), QRect(0, row.Top, 520, row.Height));
        } else {
            // Hidden rows have no useful geometry, so their fixed height is checked instead; when
            // shown, they take exactly this much from the list.
            EXPECT_EQ(widget->minimumHeight(), row.Height);
            EXPECT_EQ(widget->maximumHeight(), row.Height);
        }
    }

    const auto *list = Child<QTreeView>(form.get(), "ListView1");
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal), QStringLiteral("Sound File"));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal), QStringLiteral("Status"));
    EXPECT_EQ(list->model()->columnCount(), 2);
    // The two columns fill the viewport exactly, with the file column the wider one.
    EXPECT_EQ(list->header()->sectionSize(0) + list->header()->sectionSize(1), list->viewport()->width());
    EXPECT_GT(list->header()->sectionSize(0), list->header()->sectionSize(1));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    const auto *memo = Child<QPlainTextEdit>(form.get(), "Memo1");
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    EXPECT_EQ(Child<QLabel>(form.get(), "Label1")->text(), QStringLiteral("Filter:"));
    EXPECT_EQ(Child<QLabel>(form.get(), "Label1")->width(), 80);
    EXPECT_FALSE(Child<QComboBox>(form.get(), "ComboBox1")->isEditable());

    const struct
    {
        const char *Name;
        const char *Text;
        bool Enabled;
        bool Icon;
        int Left;
    } buttons[] = {{"ButtonPlay", "Play", true, false, 3}, {"ButtonSave", "Save", false, true, 109}};
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.Name);
        const auto *button = Child<QPushButton>(form.get(), b.Name);
        EXPECT_EQ(button->text(), QString::fromLatin1(b.Text));
        EXPECT_EQ(button->isEnabled(), b.Enabled);
        EXPECT_EQ(button->size(), QSize(100, 28));
        EXPECT_EQ(button->x(), b.Left);
        EXPECT_EQ(button->font().pointSize(), 12);
        EXPECT_EQ(button->icon().isNull(), !b.Icon);
    }
    // The arrow stands to the right of the caption.
    EXPECT_EQ(Child<QPushButton>(form.get(), "ButtonSave")->layoutDirection(), Qt::RightToLeft);
}

// A tool that prints without end must not grow the window without end: the
// log keeps its last lines only.
TEST_F(AppFormTest, LogKeepsItsLastLines)
{
    const auto form = CreateForm();
    const auto *memo = Child<QPlainTextEdit>(form.get(), "Memo1");
    const int kept = memo->maximumBlockCount();
    EXPECT_GE(kept, 1000);
    for (int i = 0; i < kept + 10; ++i)
        form->PlayRunNewLine(QStringLiteral("line %1").arg(i), otEntireLine);
    EXPECT_EQ(memo->blockCount(), kept);
    EXPECT_EQ(memo->document()->firstBlock().text(), QStringLiteral("line 10"));
    EXPECT_EQ(memo->document()->lastBlock().text(), QStringLiteral("line %1").arg(kept + 9));
}

TEST_F(AppFormTest, MainMenuAsTheWindowIsCreated)
{
    const auto form = CreateForm();
    // Entries are listed in the order they appear in each menu; a null Text marks a separator.
    const struct
    {
        const char *Menu;
        const char *Name;
        const char *Text; // nullptr: separator
        const char *Shortcut;
        bool Visible;
        bool Enabled;
        bool Checked;
    } entries[] = {
        {"File1", "AddSoundFile1", "Add Sound File...", "Ctrl+O", true, true, false},
        {"File1", "RemovefromList1", "Remove from List", "Del", true, true, false},
        {"File1", "ClearList1", "Clear List", "", true, true, false},
        {"File1", "ProcessAllFiles1", "Process All Files...", "Ctrl+Shift+P", true, true, false},
        {"File1", "RecordVoice1", "Record Voice...", "Ctrl+R", true, true, false},
        {"File1", "LiveVoice1", "Live Voice...", "Ctrl+L", true, true, false},
        {"File1", "Voices1", "Voices...", "", true, true, false},
        {"File1", "N1", nullptr, "", true, true, false},
        {"File1", "SaveasMP32", "Save as MP3...", "Ctrl+Shift+S", true, true, false},
        {"File1", "SaveasWAV2", "Save as WAV...", "Ctrl+S", true, true, false},
        {"File1", "N2", nullptr, "", true, true, false},
        {"File1", "Exit1", "Exit", "Ctrl+Q", true, true, false},
        {"Help1", "Help2", "Online Help", "F1", true, true, false},
        {"Help1", "N3", nullptr, "", true, true, false},
        {"Help1", "UpdateNotifications1", "Update Notifications", "", false, false, true},
        {"Help1", "CheckforUpdates1", "Check for Updates at Start-up", "", true, true, true},
        {"Help1", "N4", nullptr, "", false, true, false},
        {"Help1", "Language1", "Language...", "", false, true, false},
        {"Help1", "SendFeedback1", "Send &Feedback...", "", true, true, false},
        {"Help1", "About1", "&About...", "", true, true, false},
    };
    // A build without the online parts has no entries for them.
    const auto built = [](const char *AName) {
        // TONARA_ONLINE is used as a boolean; when it is zero, the three online entries are
        // skipped by both loops and by the counts below.
        return TONARA_ONLINE
               || !QStringList({QStringLiteral("UpdateNotifications1"), QStringLiteral("CheckforUpdates1"),
                                QStringLiteral("SendFeedback1")})
                       .contains(QLatin1String(AName));
    };
    const auto *bar = form->menuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(bar->actions()[1]->text(), QStringLiteral("&Help"));

    QMap<QString, int> position;
    for (const auto &e : entries) {
        if (!built(e.Name))
            continue;
        SCOPED_TRACE(e.Name);
        const auto *menu = Child<QMenu>(form.get(), e.Menu);
        ASSERT_NE(menu, nullptr);
        // The map starts each menu at 0, so every entry must sit exactly at its listed place in
        // its menu.
        const int index = position[QString::fromLatin1(e.Menu)]++;
        ASSERT_LT(index, menu->actions().size());
        const QAction *action = menu->actions()[index];
        EXPECT_EQ(action->objectName(), QString::fromLatin1(e.Name));
        EXPECT_EQ(action->isSeparator(), e.Text == nullptr);
        if (e.Text) {
            EXPECT_EQ(action->text(), QString::fromLatin1(e.Text));
        }
        EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(e.Shortcut));
        EXPECT_EQ(action->isChecked(), e.Checked);
        EXPECT_EQ(action->isVisible(), e.Visible);
    }
    // Qt reports every hidden action as disabled; shown, an entry reveals the state it keeps.
    for (const auto &e : entries) {
        if (!built(e.Name))
            continue;
        SCOPED_TRACE(e.Name);
        auto *action = Child<QAction>(form.get(), e.Name);
        // This changes the form's own action, which does not matter here because the form is not
        // used again after the test.
        action->setVisible(true);
        EXPECT_EQ(action->isEnabled(), e.Enabled);
    }
    // Each menu's number of actions must match the number of entries visited, so an extra entry in
    // either menu fails the test.
    EXPECT_EQ(Child<QMenu>(form.get(), "File1")->actions().size(), position[QStringLiteral("File1")]);
    EXPECT_EQ(Child<QMenu>(form.get(), "Help1")->actions().size(), position[QStringLiteral("Help1")]);
}

TEST_F(AppFormTest, EffectListAndTheCustomRows)
{
    const auto form = CreateForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *combo = Child<QComboBox>(form.get(), "ComboBox1");
    auto *rate = Child<QSlider>(form.get(), "TrackBar1");
    auto *tempo = Child<QSlider>(form.get(), "TrackBar2");
    const QWidget *rateRow = Child<QWidget>(form.get(), "Panel3");
    const QWidget *tempoRow = Child<QWidget>(form.get(), "Panel4");

    // The list is alphabetical; the default, "Robot", is at index 10 and "Custom" at index 5.
    const QStringList items = {QStringLiteral("Channel Difference"),
                               QStringLiteral("Channel Shift"),
                               QStringLiteral("Child"),
                               QStringLiteral("Chorus"),
                               QStringLiteral("Crusher"),
                               QStringLiteral("Custom"),
                               QStringLiteral("Echo (Indoor)"),
                               QStringLiteral("Echo (Mountains)"),
                               QStringLiteral("Phaser"),
                               QStringLiteral("Reverse"),
                               QStringLiteral("Robot"),
                               QStringLiteral("Scary"),
                               QStringLiteral("Sinusoidal"),
                               QStringLiteral("Whisper")};
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    EXPECT_EQ(shown, items);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Robot"));

    const struct
    {
        QSlider *Slider;
        int Maximum;
        int Value;
    } sliders[] = {{rate, 100, 10}, {tempo, 200, 2}};
    for (const auto &s : sliders) {
        EXPECT_EQ(s.Slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(s.Slider->minimum(), 1);
        EXPECT_EQ(s.Slider->maximum(), s.Maximum);
        EXPECT_EQ(s.Slider->value(), s.Value);
        EXPECT_EQ(s.Slider->tickPosition(), QSlider::TicksBothSides);
        EXPECT_EQ(s.Slider->tickInterval(), 5);
    }

    // The user steps through the list with the keyboard: "Robot" (10) up to "Custom" (5).
    combo->setFocus();
    // Five presses of Up move the selection from index 10 to index 5.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(combo, Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), QStringLiteral("Custom"));
    EXPECT_TRUE(rateRow->isVisible());
    EXPECT_TRUE(tempoRow->isVisible());
    const QWidget *filterRow = Child<QWidget>(form.get(), "Panel2");
    const QWidget *buttonRow = Child<QWidget>(form.get(), "Panel1");
    // With Custom chosen, the rate and tempo rows slot in between the filter row and the buttons,
    // and the buttons still end at pixel 369.
    EXPECT_EQ(rateRow->y(), filterRow->geometry().bottom() + 1);
    EXPECT_EQ(tempoRow->y(), rateRow->geometry().bottom() + 1);
    EXPECT_EQ(buttonRow->y(), tempoRow->geometry().bottom() + 1);
    EXPECT_EQ(buttonRow->geometry().bottom(), 369);
    // The list gives up the height of both Custom rows: 370 - 35 - 42 - 42 - 34 = 217.
    EXPECT_EQ(Child<QWidget>(form.get(), "ListView1")->height(), 370 - 35 - 42 - 42 - 34);
    EXPECT_EQ(Child<QLabel>(form.get(), "Label2")->text(), QStringLiteral("Rate:"));
    EXPECT_EQ(Child<QLabel>(form.get(), "Label5")->text(), QStringLiteral("Tempo:"));
    for (const char *name : {"Label3", "Label6"})
        EXPECT_EQ(Child<QLabel>(form.get(), name)->text(), QStringLiteral("LOW"));
    for (const char *name : {"Label4", "Label7"})
        EXPECT_EQ(Child<QLabel>(form.get(), name)->text(), QStringLiteral("HIGH"));
    for (const char *name : {"Label3", "Label4", "Label6", "Label7"})
        EXPECT_TRUE(Child<QLabel>(form.get(), name)->font().bold()) << name;

    // Leaving Custom hides the rows but keeps the slider values, and the buttons return to y 336.
    rate->setValue(55);
    tempo->setValue(150);
    QTest::keyClick(combo, Qt::Key_Down); // "Echo (Indoor)"
    EXPECT_FALSE(rateRow->isVisible());
    EXPECT_FALSE(tempoRow->isVisible());
    EXPECT_EQ(rate->value(), 55);
    EXPECT_EQ(tempo->value(), 150);
    EXPECT_EQ(buttonRow->y(), 336);

    // Coming back to Custom resets both sliders to 10 and 2, so values set before leaving are not
    // kept.
    QTest::keyClick(combo, Qt::Key_Up); // "Custom" again: sliders back to where they started
    EXPECT_TRUE(rateRow->isVisible());
    EXPECT_EQ(rate->value(), 10);
    EXPECT_EQ(tempo->value(), 2);
}

// Each Custom row shows the factor its position stands for, as the tool is given
// it; Reset puts both back to 1.
TEST_F(AppFormTest, CustomRowsShowTheirFactorsAndResetPutsThemBack)
{
    const auto form = CreateForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Child<QComboBox>(form.get(), "ComboBox1")->setCurrentText(QStringLiteral("Custom"));
    auto *rate = Child<QSlider>(form.get(), "TrackBar1");
    auto *tempo = Child<QSlider>(form.get(), "TrackBar2");
    const auto *rateFactor = Child<QLabel>(form.get(), "LabelRateFactor");
    const auto *tempoFactor = Child<QLabel>(form.get(), "LabelTempoFactor");
    ASSERT_TRUE(rateFactor && tempoFactor);
    EXPECT_TRUE(rateFactor->isVisible());
    EXPECT_TRUE(tempoFactor->isVisible());

    const struct
    {
        int Rate;
        int Tempo;
        const char *RateText;
        const char *TempoText;
        // The rate factor is the value divided by 10 and the tempo factor the value divided by 2,
        // so 55 and 151 give 5.5 and 75.5. The labels keep one decimal place, while the graph
        // drops a trailing ".0", as in 44100*10.
        const char *Graph;
    } cases[] = {
        {10, 2, "×1.0", "×1.0", "asetrate=44100*1,aresample=44100,atempo=1"},
        {1, 1, "×0.1", "×0.5", "asetrate=44100*0.1,aresample=44100,atempo=0.5"},
        {55, 151, "×5.5", "×75.5", "asetrate=44100*5.5,aresample=44100,atempo=75.5"},
        {100, 200, "×10.0", "×100.0", "asetrate=44100*10,aresample=44100,atempo=100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.RateText);
        rate->setValue(c.Rate);
        tempo->setValue(c.Tempo);
        EXPECT_EQ(rateFactor->text(), QString::fromUtf8(c.RateText));
        EXPECT_EQ(tempoFactor->text(), QString::fromUtf8(c.TempoText));
        // The graph is built from a fresh TEffectChoice with the same values, so it shows the
        // string the tool receives for these positions.
        EXPECT_EQ(TEffectChoice(QStringLiteral("Custom"), c.Rate, c.Tempo).Graph(), QLatin1String(c.Graph));
        // The widest factor leaves the slider its length.
        EXPECT_GE(rateFactor->width(), rateFactor->sizeHint().width());
        EXPECT_GE(tempoFactor->width(), tempoFactor->sizeHint().width());
    }
    // After the last case the labels hold texts of different widths ("×10.0" and "×100.0"), yet
    // both sliders keep the same length.
    EXPECT_EQ(rate->width(), tempo->width());

    // Reset returns the sliders to 10 and 2, which the first case shows as ×1.0.
    QTest::mouseClick(Child<QPushButton>(form.get(), "ButtonReset"), Qt::LeftButton);
    EXPECT_EQ(rate->value(), 10);
    EXPECT_EQ(tempo->value(), 2);
    EXPECT_EQ(rateFactor->text(), QStringLiteral("×1.0"));
    EXPECT_EQ(tempoFactor->text(), QStringLiteral("×1.0"));
}

// "Stop Preview" fits its button with the style's margins to spare.
TEST_F(AppFormTest, PreviewButtonHoldsItsLongestCaption)
{
    const auto form = CreateForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *button = Child<QPushButton>(form.get(), "ButtonPreview");
    // For both captions the button is at least its size hint, stays inside its parent, and sits to
    // the right of Save.
    for (const QString caption : {QStringLiteral("Preview"), QStringLiteral("Stop Preview")}) {
        SCOPED_TRACE(caption.toStdString());
        button->setText(caption);
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_LE(button->geometry().right(), button->parentWidget()->width());
        EXPECT_GT(button->x(), Child<QPushButton>(form.get(), "ButtonSave")->geometry().right());
    }
}

// What a screen reader says for a control: its accessible name, else its label's.
QString AccessibleName(QWidget *AWidget)
{
    // Returns an empty string when Qt offers no accessibility interface for the widget.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(AWidget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The controls a screen reader names by their label: sliders, lists, meters,
// choices and text fields, not the parts other controls are made of.
bool NeedsAName(const QWidget *AWidget, const QWidget *AWindow)
{
    // Widgets in other windows, and scroll bars and headers that belong to another control, are
    // not counted.
    if (AWidget->window() != AWindow || qobject_cast<const QScrollBar *>(AWidget)
        || qobject_cast<const QHeaderView *>(AWidget))
        return false;
    // A line edit inside a spin box or combo box is part of that control and is named through it;
    // only a standalone line edit counts.
    if (qobject_cast<const QLineEdit *>(AWidget))
        return !qobject_cast<const QAbstractSpinBox *>(AWidget->parentWidget())
               && !qobject_cast<const QComboBox *>(AWidget->parentWidget());
    return qobject_cast<const QAbstractSlider *>(AWidget) || qobject_cast<const QAbstractItemView *>(AWidget)
           || qobject_cast<const QProgressBar *>(AWidget) || qobject_cast<const QComboBox *>(AWidget)
           || qobject_cast<const QAbstractSpinBox *>(AWidget) || qobject_cast<const QPlainTextEdit *>(AWidget);
}

TEST_F(AppFormTest, EveryControlOfEveryWindowHasAnAccessibleName)
{
    const auto form = CreateForm();
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new TLiveVoiceForm(nullptr));
    windows.emplace_back(new TRecorderForm(nullptr));
    windows.emplace_back(new TProcessAllDialog(nullptr, FFolder.path(), 2));
    windows.emplace_back(new TTranslateForm(nullptr, VersionFixture::TonaraExecutable()));
#if TONARA_ONLINE
    windows.emplace_back(new TFeedbackForm(nullptr));
#endif
    QList<QWidget *> all{form.get()};
    for (const auto &window : windows) {
        // Closing must not delete a window that the vector still owns and will delete.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        all << window.get();
    }
    int named = 0;
    for (QWidget *window : all) {
        // Custom's rows show.
        if (auto *effects = window->findChild<QComboBox *>(QStringLiteral("ComboBox1")))
            effects->setCurrentText(QStringLiteral("Custom"));
        // The same step for a window whose effect list uses a different object name.
        if (auto *effects = window->findChild<QComboBox *>(QStringLiteral("ComboBoxEffect")))
            effects->setCurrentText(QStringLiteral("Custom"));
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!NeedsAName(widget, window))
                continue;
            ++named;
            EXPECT_FALSE(AccessibleName(widget).isEmpty())
                << window->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    }
    // The lower bound stops a walk that finds no controls from passing without checking anything.
    EXPECT_GE(named, 15) << "the walk found the controls";
}

TEST_F(AppFormTest, F1OpensTheOnlineHelpPage)
{
    // The help host is taken from this variable for the lifetime of the scoped object.
    const TScopedEnv server("TONARA_SERVER", "127.0.0.1:8123");
    TUrlCatcher catcher;
    // Opening an http link calls the catcher's Open slot instead of starting a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    const auto form = CreateForm();
    form->show();
    // The key shortcut reaches only the active window, so the test waits until the form is active.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    QTest::keyClick(form.get(), Qt::Key_F1);
    // The handler is removed before the checks, so a failed check cannot leave it pointing at the
    // catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.Urls.size(), 1);
    // The page is the help path for the product on the configured host.
    EXPECT_EQ(catcher.Urls[0].toString(), QStringLiteral("http://127.0.0.1:8123/help/tonara/"));
}

TEST_F(AppFormTest, ExitEndsTheMessageLoop)
{
    const auto form = CreateForm();
    form->show();
    // A zero delay fires only once exec below is running, so Exit is triggered from inside the
    // loop it should end.
    QTimer::singleShot(0, Child<QAction>(form.get(), "Exit1"), &QAction::trigger);
    QTimer guard;
    guard.setSingleShot(true);
    // If Exit does not end the loop within ten seconds, the loop ends with code 1 and the test
    // fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace

TEST_F(AppFormTest, AboutOpensAFreshAboutBoxModally)
{
    const auto form = CreateForm();
    QString caption;
    QPointer<QWidget> box;
    // The box runs modally, so trigger below does not return until it closes; this timer fires
    // inside the modal loop, records the title and closes the box with Escape.
    QTimer::singleShot(0, form.get(), [&] {
        box = QApplication::activeModalWidget();
        if (!box)
            return;
        caption = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Child<QAction>(form.get(), "About1")->trigger();
    // The caption is the translated word "About" followed by the product name.
    EXPECT_EQ(caption, Translate(QStringLiteral("About")) + QStringLiteral(" Tonara"));
    // The QPointer becomes null only when the box is deleted, so this shows the box was freed
    // rather than merely hidden.
    EXPECT_TRUE(WaitUntil([&] { return box.isNull(); })) << "the box is freed when it closes";
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
