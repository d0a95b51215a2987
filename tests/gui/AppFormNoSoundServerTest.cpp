// The main window and the recorder window when no sound server can be reached. This program holds this one test, so that nothing has
// connected to the test's sound server before the environment is set.

#include "gui/AppForm.h"

#include "gui/RecorderForm.h"
#include "gui/UserDialogs.h"
#include "identity/AppIdentity.h"
#include "process/ProcessRunner.h"
#include "support/ListRows.h"
#include "support/SoundInputs.h"
#include "support/VersionFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// PULSE_SERVER names a socket path that cannot exist, so playback cannot reach a server. The XDG
// folders point into a temporary folder so the run writes no user data or settings.
TEST(AppFormNoSoundServer, ResultThatCannotBePlayedIsReportedAndPlayComesBack)
{
    QTemporaryDir folder;
    qputenv("PULSE_SERVER", "unix:/nonexistent/tonara-no-sound-server");
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    const QString input = folder.filePath(QStringLiteral("in.wav"));
    ASSERT_TRUE(SoundInputs::Make(input, 0.3));

    QStringList messages;
    // Records every message box as text|caption|icon instead of showing it.
    TUserDialogs::SetMessageAnswer([&](const QString &AText, const QString &ACaption, int AIcon) {
        messages << AText + u'|' + ACaption + u'|' + QString::number(AIcon);
    });
    // The file dialog always answers with the generated input.
    TUserDialogs::SetFileAnswer([&](bool, TUserDialogs::TFileRequest &ARequest) {
        ARequest.FileName = input;
        return true;
    });
    TAppForm form(nullptr, VersionFixture::TonaraExecutable());
    form.findChild<QAction *>(QStringLiteral("AddSoundFile1"))->trigger();
    auto *play = form.findChild<QPushButton *>(QStringLiteral("ButtonPlay"));
    auto *list = form.findChild<QTreeView *>(QStringLiteral("ListView1"));
    auto *runner = form.findChild<TProcessRunner *>(QStringLiteral("ProcessRunner1"));
    QTest::mouseClick(play, Qt::LeftButton);
    const QDeadlineTimer deadline(60000);
    // The loop needs both conditions: processing has to end and the message has to arrive. It
    // gives up after 60 seconds so that a hang fails the test instead of blocking it.
    while ((runner->IsRunning() || messages.isEmpty()) && !deadline.hasExpired())
        QTest::qWait(10);

    // The row reads "Complete" because only playing failed; the result itself was made, so Save is
    // enabled.
    EXPECT_EQ(CellText(list, 0, 1), QStringLiteral("Complete"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("The result cannot be played!|Error|16")});
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    EXPECT_TRUE(form.findChild<QPushButton *>(QStringLiteral("ButtonSave"))->isEnabled());
    // The hooks capture locals by reference, so they are cleared before those locals go out of
    // scope.
    TUserDialogs::SetMessageAnswer({});
    TUserDialogs::SetFileAnswer({});
}

// Record says why, in the words the command line uses too, and makes no file.
TEST(AppFormNoSoundServer, RecordSaysThatNoServerIsRunning)
{
    // Only the data folder is redirected here; the check at the end needs it to stay empty.
    QTemporaryDir folder;
    qputenv("PULSE_SERVER", "unix:/nonexistent/tonara-no-sound-server");
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    QStringList messages;
    TUserDialogs::SetMessageAnswer([&](const QString &AText, const QString &ACaption, int AIcon) {
        messages << AText + u'|' + ACaption + u'|' + QString::number(AIcon);
    });
    TRecorderForm recorder(nullptr);
    QTest::mouseClick(recorder.findChild<QPushButton *>(QStringLiteral("ButtonRecord")), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("No sound server is running: Tonara needs PulseAudio or "
                                                   "PipeWire for sound.|Error|16")});
    EXPECT_FALSE(recorder.IsRecording());
    // An empty data folder shows that Record wrote no file.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("data"))).isEmpty());
    TUserDialogs::SetMessageAnswer({});
}

} // namespace
