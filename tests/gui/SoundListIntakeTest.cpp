// Sound files reaching the main window's list from outside the open dialog:
// dropped from a file manager, and named at start-up.

#include "gui/AppForm.h"

#include "gui/SoundListView.h"
#include "gui/UserDialogs.h"
#include "platform/FileName.h"
#include "support/CaseName.h"
#include "support/ScopedEnv.h"
#include "support/TestFolder.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/ListRows.h"
#include "support/QtPrinters.h"

namespace {

// Names a file manager hands over without complaint.
const QString Odd = QStringLiteral("it's \"$5\" – Grüße");

// Shared by the plain and the parameterised fixture. Members are built in the order declared, so
// the XDG variables are set before the constructor body makes the form.
class TListFixture
{
public:
    TListFixture()
    {
        // Message boxes are recorded here, with their text and icon, and none is shown. The answer
        // captures this, so the destructor clears it before Messages and Icons are destroyed.
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &, int AIcon) {
            Messages << AText;
            Icons << AIcon;
        });
        Form = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
        // List belongs to Form and is found by its object name, so it is valid only while Form
        // lives.
        List = Form->findChild<QTreeView *>(QStringLiteral("ListView1"));
    }

    ~TListFixture() { TUserDialogs::SetMessageAnswer({}); }

    // The first column of each row, top to bottom.
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < RowCount(List); ++i)
            captions << CellText(List, i, 0);
        return captions;
    }

    // The caller owns the returned data; the tests hold it in a unique_ptr. Each path becomes a
    // file URL, so odd characters are percent-encoded in the URL while the path stays as given.
    static QMimeData *UrlsOf(const QStringList &APaths)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : APaths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }

    // Drags AData over the list's middle as a file manager does; whether the list took it.
    bool DragEnter(const QMimeData *AData, Qt::DropActions AActions = Qt::CopyAction,
                   Qt::KeyboardModifiers AModifiers = Qt::NoModifier) const
    {
        // The position is in viewport coordinates: the middle of the visible area.
        QDragEnterEvent enter(List->viewport()->rect().center(), AActions, AData, Qt::LeftButton, AModifiers);
        QCoreApplication::sendEvent(List->viewport(), &enter);
        return enter.isAccepted();
    }

    // Drags AData over the list and drops it there (Qt delivers a drop only to
    // the widget that took the drag); the action the list chose, or
    // IgnoreAction when it refused.
    Qt::DropAction DragAndDrop(const QMimeData *AData, Qt::DropActions AActions = Qt::CopyAction,
                               Qt::KeyboardModifiers AModifiers = Qt::NoModifier) const
    {
        // A drop goes only where the enter was accepted, as in a real drag.
        if (!DragEnter(AData, AActions, AModifiers))
            return Qt::IgnoreAction;
        QDropEvent drop(List->viewport()->rect().center(), AActions, AData, Qt::LeftButton, AModifiers);
        QCoreApplication::sendEvent(List->viewport(), &drop);
        // A refused drop reads as IgnoreAction whatever action it carries.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    TTestFolder Home;
    // Data and settings go under Home for each case, so the form neither reads nor writes the
    // user's own.
    TScopedEnv DataHome{"XDG_DATA_HOME", Home.FilePath(QStringLiteral("data")).toUtf8()};
    TScopedEnv ConfigHome{"XDG_CONFIG_HOME", Home.FilePath(QStringLiteral("config")).toUtf8()};
    TTestFolder Files;
    QStringList Messages;
    QList<int> Icons;
    std::unique_ptr<TAppForm> Form;
    QTreeView *List = nullptr;
};

// Only joins gtest's Test with the fixture; all the state lives in TListFixture.
class SoundListIntake : public ::testing::Test, public TListFixture
{};

TEST_F(SoundListIntake, DropAddsSoundFilesAndTheSoundFilesOfFoldersAndNamesTheRest)
{
    const QString single = Files.Write(Odd + QStringLiteral(".WAV"), "x");
    const QString folder = Files.MakeFolder(QStringLiteral("takes $1"));
    for (const char *name : {"Take 10.mp3", "take 2.wav", "Take 1.wav", "notes.txt"})
        Files.Write(QStringLiteral("takes $1/") + QString::fromUtf8(name), "x");
    Files.MakeFolder(QStringLiteral("takes $1/inner.mp3"));
    Files.Write(QStringLiteral("takes $1/inner.mp3/deeper.mp3"), "x");
    const QString empty = Files.MakeFolder(QStringLiteral("empty"));
    const QString text = Files.Write(QStringLiteral("readme.txt"), "x");
    const QString missing = Files.FilePath(QStringLiteral("gone.mp3"));
    // A row that is already there stays first; dropped files are appended after it.
    qobject_cast<TSoundListView *>(List)->SoundList()->Add(QStringLiteral("/already/there.mp3"));

    const std::unique_ptr<QMimeData> data(UrlsOf({single, folder, text, missing, empty}));
    ASSERT_EQ(DragAndDrop(data.get()), Qt::CopyAction);

    EXPECT_EQ(Captions(),
              (QStringList{QStringLiteral("/already/there.mp3"), single, folder + QStringLiteral("/Take 1.wav"),
                           folder + QStringLiteral("/take 2.wav"), folder + QStringLiteral("/Take 10.mp3")}));
    // The second column holds the status, which stays empty until a sound is worked on.
    EXPECT_EQ(CellText(List, 1, 1), QString()); // no status yet
    // One box, after the drop has returned.
    ASSERT_TRUE(WaitUntil([this] { return !Messages.isEmpty(); }));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Icons.constFirst(), TUserDialogs::IconWarning);
    const QString message = Messages.constFirst();
    EXPECT_TRUE(message.contains(text + QStringLiteral(" (not an MP3 or WAV file)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(missing + QStringLiteral(" (not found)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(empty + QStringLiteral(" (a folder without MP3 or WAV files)")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("notes.txt"))) << "only what was dropped is named";
}

TEST_F(SoundListIntake, DropOfSoundFilesOnlyShowsNoBox)
{
    const QString wav = Files.Write(QStringLiteral("a.wav"), "x");
    const std::unique_ptr<QMimeData> data(UrlsOf({wav}));
    ASSERT_EQ(DragAndDrop(data.get()), Qt::CopyAction);
    EXPECT_EQ(Captions(), QStringList{wav});
    // The box is queued, so only a turn of the event loop can show whether one comes.
    QTest::qWait(50); // a queued box would have come by now
    EXPECT_TRUE(Messages.isEmpty());
}

// The answer destroys the form while its box is open. The test passes if nothing touches the form
// once the answer returns.
TEST_F(SoundListIntake, AWindowClosedWhileItsBoxIsOpenIsNotTouchedAfterIt)
{
    TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &, int) {
        Messages << AText;
        Form.reset(); // as the window goes while the box turns the event loop
    });
    Form->OpenSoundFiles({Files.FilePath(QStringLiteral("gone.mp3"))});
    // Form is null only once the answer has run.
    ASSERT_TRUE(WaitUntil([this] { return !Form; }));
    EXPECT_EQ(Messages.size(), 1);
}

// The first drop offers copy or move with Shift held and must end as a copy. A move-only drag is
// refused, so the list keeps the single row from the first drop.
TEST_F(SoundListIntake, ADropIsAlwaysACopySoTheFileManagerKeepsTheFiles)
{
    const QString wav = Files.Write(QStringLiteral("a.wav"), "x");
    const std::unique_ptr<QMimeData> data(UrlsOf({wav}));
    // Shift asks a file manager for a move.
    EXPECT_EQ(DragAndDrop(data.get(), Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier), Qt::CopyAction);
    EXPECT_EQ(DragAndDrop(data.get(), Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(Captions(), QStringList{wav});
}

// The arguments' order is kept among the usable files: first, then second. The missing file and
// the text file are named in the box and not listed.
TEST_F(SoundListIntake, StartUpFilesAreAddedInOrderWithTheFirstSelected)
{
    const QString second = Files.Write(QStringLiteral("b.mp3"), "x");
    const QString first = Files.Write(Odd + QStringLiteral(".mp3"), "x");
    const QString missing = Files.FilePath(QStringLiteral("gone.wav"));
    const QString text = Files.Write(QStringLiteral("notes.txt"), "x");

    Form->OpenSoundFiles({first, missing, second, text});

    EXPECT_EQ(Captions(), (QStringList{first, second}));
    ASSERT_EQ(SelectedRows(List).size(), 1);
    EXPECT_EQ(SelectedRows(List).constFirst().data().toString(), first);
    // The box is not shown before OpenSoundFiles returns, but after the event loop turns.
    EXPECT_TRUE(Messages.isEmpty()) << "the box waits for the event loop, so the window shows first";
    ASSERT_TRUE(WaitUntil([this] { return !Messages.isEmpty(); }));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.constFirst().contains(missing + QStringLiteral(" (not found)")));
    EXPECT_TRUE(Messages.constFirst().contains(text + QStringLiteral(" (not an MP3 or WAV file)")));
}

// A relative name is resolved against the working folder at the time of the call. That is why the
// folder is restored only after OpenSoundFiles.
TEST_F(SoundListIntake, RelativeStartUpNamesBecomeFullPaths)
{
    const QString file = Files.Write(QStringLiteral("a.wav"), "x");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Files.Path());
    Form->OpenSoundFiles({QStringLiteral("a.wav")});
    QDir::setCurrent(previous);
    EXPECT_EQ(Captions(), QStringList{file});
}

// A name that is not UTF-8 reaches the list as the bytes that name the file,
// given by itself or found in a folder.
TEST_F(SoundListIntake, NamesThatAreNotUtf8AreListedAsTheirBytes)
{
    // These bytes are no valid UTF-8. The files are made with open() so that their names are
    // exactly these bytes.
    const QByteArray folder = QFile::encodeName(Files.Path());
    const QByteArray alone = folder + "/\xff\xfe.wav";
    const QByteArray inFolder = folder + "/sub/\xe9t\xe9.mp3";
    ASSERT_TRUE(QDir(Files.Path()).mkdir(QStringLiteral("sub")));
    for (const QByteArray &path : {alone, inFolder}) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    // DecodeFileName turns the bytes into a QString that EncodeFileName turns back into the same
    // bytes; the checks below rely on that round trip.
    Form->OpenSoundFiles({Platform::DecodeFileName(alone), Files.FilePath(QStringLiteral("sub"))});

    const QStringList captions = Captions();
    // Two rows are expected: the file given by itself, then the one found in sub.
    ASSERT_EQ(captions.size(), 2) << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Platform::EncodeFileName(captions[0]), alone);
    EXPECT_EQ(Platform::EncodeFileName(captions[1]), inFolder);
}

// What a drag carries, whether the list takes it, and what the drop does.
struct TDragCase
{
    // Printed by PrintTo and passed to CaseName for the test's name.
    const char *Name;
    QStringList Names; // created in the test's folder; a name ending in "/" is a folder
    QStringList Dragged;
    // Whether the drag enter is taken. An empty URL list is refused outright.
    bool Accepted;
    int Listed;       // rows the drop adds
    QStringList Named; // the names the box lists; none: no box
};

// The case's name in ctest's list instead of its bytes.
void PrintTo(const TDragCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

// Runs TakesFilesAndNamesWhatItCannotUse once for each TDragCase below, each with a fresh form and
// folder.
class SoundListDrag : public ::testing::TestWithParam<TDragCase>, public TListFixture
{};

TEST_P(SoundListDrag, TakesFilesAndNamesWhatItCannotUse)
{
    const TDragCase &c = GetParam();
    // Names are made in the order given, so a folder such as "f/" must come before the files
    // inside it.
    for (const QString &name : c.Names) {
        if (name.endsWith(QLatin1Char('/')))
            Files.MakeFolder(name.chopped(1));
        else
            Files.Write(name, "x");
    }
    QStringList dragged;
    for (const QString &name : c.Dragged)
        dragged << Files.FilePath(name);
    const std::unique_ptr<QMimeData> data(UrlsOf(dragged));
    EXPECT_EQ(DragAndDrop(data.get()), c.Accepted ? Qt::CopyAction : Qt::IgnoreAction);
    // The box is queued, so the event loop must turn before Messages can be checked.
    QTest::qWait(20); // the box comes from the event loop
    EXPECT_EQ(RowCount(List), c.Listed);
    // A case with no names expects no box at all and ends here.
    if (c.Named.isEmpty()) {
        EXPECT_TRUE(Messages.isEmpty());
        return;
    }
    ASSERT_EQ(Messages.size(), 1);
    for (const QString &name : c.Named)
        EXPECT_TRUE(Messages[0].contains(Files.FilePath(name))) << Messages[0].toStdString();
}

// For example, "a folder of text files" is accepted but adds no row, and its box names the folder
// f itself, not a.txt.
INSTANTIATE_TEST_SUITE_P(
    Drags, SoundListDrag,
    ::testing::Values(TDragCase{"a sound file", {QStringLiteral("a.mp3")}, {QStringLiteral("a.mp3")}, true, 1, {}},
                      TDragCase{"a text file beside a sound file",
                                {QStringLiteral("a.txt"), QStringLiteral("b.wav")},
                                {QStringLiteral("a.txt"), QStringLiteral("b.wav")},
                                true,
                                1,
                                {QStringLiteral("a.txt")}},
                      TDragCase{"a folder with a sound file",
                                {QStringLiteral("f/"), QStringLiteral("f/a.wav")},
                                {QStringLiteral("f")},
                                true,
                                1,
                                {}},
                      TDragCase{"text files only",
                                {QStringLiteral("a.txt"), QStringLiteral("b.pdf")},
                                {QStringLiteral("a.txt"), QStringLiteral("b.pdf")},
                                true,
                                0,
                                {QStringLiteral("a.txt"), QStringLiteral("b.pdf")}},
                      TDragCase{"a folder of text files",
                                {QStringLiteral("f/"), QStringLiteral("f/a.txt")},
                                {QStringLiteral("f")},
                                true,
                                0,
                                {QStringLiteral("f")}},
                      TDragCase{"a missing sound file", {}, {QStringLiteral("gone.mp3")}, true, 0,
                                {QStringLiteral("gone.mp3")}},
                      TDragCase{"no files at all", {}, {}, false, 0, {}}),
    CaseName<TDragCase>);

} // namespace
