// The recorder window driven by mouse and keyboard against the private sound
// server, from the main window's menu to an effect run on the recording.

#include "audio/SoundDevices.h"
#include "gui/AppForm.h"
#include "gui/RecorderForm.h"
#include "gui/UserDialogs.h"
#include "identity/AppIdentity.h"
#include "support/ListRows.h"
#include "support/PulseServer.h"
#include "support/RecordedMessage.h"
#include "support/ScopedEnv.h"
#include "support/SoundAnalysis.h"
#include "support/TestFolder.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>

// Each test gets its own pulseaudio server, with a fed microphone and a temporary data folder, and
// a shown main window whose message boxes are logged. FDataHome is declared after FData because
// its initializer needs FData's path.
class RecorderFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server member is built before SetUp runs, so when pulseaudio is missing the test is
        // skipped before IsRunning is asked.
        if (!TPulseServer::Installed())
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(FServer.IsRunning()) << FServer.Error().toStdString();
        // With SIGPIPE ignored, a write to a closed pipe fails with an error instead of ending the
        // test process.
        std::signal(SIGPIPE, SIG_IGN); // the microphone's feeder, once it is unplugged
        AppDataFolder.clear();
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &ACaption, int AIcon) {
            FMessages.append({AText, ACaption, AIcon});
        });
        // Built after AppDataFolder is cleared and the message handler is set, so the window sees
        // both.
        FForm = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    }

    void TearDown() override
    {
        // The window goes before the message handler is cleared, since closing may still report
        // something.
        FForm.reset();
        TUserDialogs::SetMessageAnswer({});
    }

    // Ctrl+R in the main window: the recorder window it opens.
    TRecorderForm *OpenRecorder()
    {
        FForm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        // Ctrl+R reaches only the active window, so the main window is activated first. The
        // recorder is then looked up as a child of that window.
        QTest::keyClick(FForm.get(), Qt::Key_R, Qt::ControlModifier);
        auto *recorder = FForm->findChild<TRecorderForm *>();
        EXPECT_TRUE(recorder && QTest::qWaitForWindowExposed(recorder));
        return recorder;
    }

    // Looks a widget up by object name, records a failure naming it if absent, and then returns
    // null.
    template <class T> static T *Child(QWidget *AWindow, const char *AName)
    {
        T *child = AWindow->findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }

    QTreeView *List() const { return FForm->findChild<QTreeView *>(QStringLiteral("ListView1")); }

    TTestFolder FData;
    TScopedEnv FDataHome{"XDG_DATA_HOME", FData.Path().toUtf8()};
    TPulseServer FServer;
    std::unique_ptr<TAppForm> FForm;
    QList<TMessage> FMessages;
};

// Speech is fed to the server's microphone for about three seconds of recording. The result must
// land in AppDataFolder's Recordings folder, be listed and selected, last about 3 s, and then run
// through the Robot effect to "Complete".
TEST_F(RecorderFormTest, RecordStopAndPlayWithAnEffect)
{
    TRecorderForm *recorder = OpenRecorder();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(Child<QComboBox>(recorder, "ComboBoxDevice")->currentData().toString(), TPulseServer::MicrophoneName());
    const QString speech = FData.FilePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(SoundAnalysis::MakeSpeech(speech, QStringLiteral("testing the recorder window")));
    auto *record = Child<QPushButton>(recorder, "ButtonRecord");
    int loudest = 0;
    // The level meter's highest value during recording shows whether the fed speech reached it.
    QObject::connect(Child<QProgressBar>(recorder, "ProgressBarLevel"), &QProgressBar::valueChanged,
                     [&](int AValue) { loudest = std::max(loudest, AValue); });
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_EQ(record->text(), QStringLiteral("Stop"));
    // Fed only after Record was pressed, so the speech falls inside the recording.
    ASSERT_TRUE(FServer.FeedMicrophone(speech));
    auto *elapsed = Child<QLabel>(recorder, "LabelElapsed");
    ASSERT_TRUE(WaitUntil([&] { return elapsed->text() == QStringLiteral("00:03"); }, 20000))
        << elapsed->text().toStdString();
    EXPECT_GT(loudest, 5) << "the meter never moved with the speech";
    // The path is read while recording; the label must still show it after Stop.
    const QString path = QDir::fromNativeSeparators(Child<QLabel>(recorder, "LabelFile")->text());
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(record->text(), QStringLiteral("Record"));
    // Still the file just made, a few seconds on.
    QTest::qWait(1500);
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLabel>(recorder, "LabelFile")->text()), path);

    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Recording 20")));
    EXPECT_EQ(QFileInfo(path).absolutePath(), AppDataFolder + QStringLiteral("Recordings"));
    ASSERT_EQ(RowCount(List()), 1);
    EXPECT_EQ(List()->currentIndex().data().toString(), path);
    // Length in seconds is samples divided by SoundAnalysis::Rate; 3.0 ± 0.5 matches the 00:03 on
    // the elapsed label.
    EXPECT_NEAR(double(SoundAnalysis::DecodeMono(path).size()) / SoundAnalysis::Rate, 3.0, 0.5);

    Child<QComboBox>(FForm.get(), "ComboBox1")->setCurrentText(QStringLiteral("Robot"));
    QTest::mouseClick(Child<QPushButton>(FForm.get(), "ButtonPlay"), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return CellText(List(), 0, 1) == QStringLiteral("Complete"); }, 120000))
        << CellText(List(), 0, 1).toStdString();
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(RecorderFormTest, ClosingTheMainWindowKeepsTheRecording)
{
    TRecorderForm *recorder = OpenRecorder();
    ASSERT_TRUE(recorder);
    QTest::mouseClick(Child<QPushButton>(recorder, "ButtonRecord"), Qt::LeftButton);
    ASSERT_TRUE(
        WaitUntil([&] { return Child<QLabel>(recorder, "LabelElapsed")->text() == QStringLiteral("00:01"); }, 20000));
    // Closing the main window during a recording must still stop it and add a row for the file,
    // holding at least one second of samples.
    FForm->close();
    ASSERT_EQ(RowCount(List()), 1);
    const QString path = CellText(List(), 0, 0);
    EXPECT_GE(SoundAnalysis::DecodeMono(path).size(), size_t(SoundAnalysis::Rate));
}

// Each failure to start gets its box and leaves no file.
TEST_F(RecorderFormTest, NoInputAndNoFolderGiveTheirBoxes)
{
    // A file where the folder should be.
    QFile blocker(AppDataFolder + QStringLiteral("Recordings"));
    // A plain file at the Recordings path makes creating that folder fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TRecorderForm *recorder = OpenRecorder();
    ASSERT_TRUE(recorder);
    QTest::mouseClick(Child<QPushButton>(recorder, "ButtonRecord"), Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].Text.startsWith(QStringLiteral("The folder for recordings cannot be created")))
        << FMessages[0].Text.toStdString();
    // The QPointer turns null once the window is deleted, so the next OpenRecorder cannot find
    // this one.
    const QPointer<TRecorderForm> closed = recorder;
    recorder->close();
    ASSERT_TRUE(WaitUntil([&] { return closed.isNull(); }));

    // Unloading the pipe source removes the server's only input; the wait lets the device list
    // catch up before recording is tried.
    ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"), QStringLiteral("module-pipe-source")}), 0);
    ASSERT_TRUE(WaitUntil([] { return SoundDevices::Inputs().isEmpty(); }));
    recorder = OpenRecorder();
    ASSERT_TRUE(recorder);
    QTest::mouseClick(Child<QPushButton>(recorder, "ButtonRecord"), Qt::LeftButton);
    ASSERT_EQ(FMessages.size(), 2);
    EXPECT_EQ(FMessages[1], (TMessage{QStringLiteral("No audio input was found. Connect a microphone and try again."),
                                      QStringLiteral("Error"), TUserDialogs::IconError}));
    // Neither failure added a row to the list.
    EXPECT_EQ(RowCount(List()), 0);
}

// Exit quits without closing the windows: they are destroyed while recording.
TEST_F(RecorderFormTest, QuittingWhileRecordingKeepsAValidFile)
{
    TRecorderForm *recorder = OpenRecorder();
    ASSERT_TRUE(recorder);
    QTest::mouseClick(Child<QPushButton>(recorder, "ButtonRecord"), Qt::LeftButton);
    ASSERT_TRUE(
        WaitUntil([&] { return Child<QLabel>(recorder, "LabelElapsed")->text() == QStringLiteral("00:01"); }, 20000));
    const QString path = QDir::fromNativeSeparators(Child<QLabel>(recorder, "LabelFile")->text());
    // Destroying the main window destroys the recording windows without a close.
    FForm.reset();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(44);
    // A 44-byte WAV header keeps the data size at byte 40. It must equal the file size minus 44,
    // so the header was finished when the windows were destroyed.
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 40), quint32(file.size() - 44));
    EXPECT_GE(SoundAnalysis::DecodeMono(path).size(), size_t(SoundAnalysis::Rate));
}
