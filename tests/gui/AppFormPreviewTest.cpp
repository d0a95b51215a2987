// The Preview buttons of the main window and the voices window against a
// private sound server: what is heard, what the windows show meanwhile, and
// that nothing of Play's is touched.

#include "gui/AppForm.h"

#include "effects/VoiceStore.h"
#include "gui/EffectList.h"
#include "gui/ProcessAll.h"
#include "gui/UserDialogs.h"
#include "gui/VoicesForm.h"
#include "identity/AppIdentity.h"
#include "support/CaseName.h"
#include "support/RecordedMessage.h"
#include "support/ScopedEnv.h"
#include "support/SharedPulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include "support/ListRows.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

class AppFormPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TSharedPulseServer::Server)
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(Server().IsRunning()) << Server().Error().toStdString();
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", FData.filePath(QStringLiteral("config")).toUtf8());
        AppDataFolder.clear();
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &ACaption, int AIcon) {
            FMessages.append({AText, ACaption, AIcon});
        });
        TUserDialogs::SetFileAnswer([this](bool, TUserDialogs::TFileRequest &ARequest) {
            ARequest.FileName = FAnswer;
            return true;
        });
        FForm = std::make_unique<TAppForm>(nullptr, VersionFixture::TonaraExecutable());
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        // Shortcuts reach the active window only.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    void TearDown() override
    {
        FForm.reset();
        TProcessAll::SetEndBoxAnswer({});
        TUserDialogs::SetMessageAnswer({});
        TUserDialogs::SetFileAnswer({});
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    static TPulseServer &Server() { return *TSharedPulseServer::Server; }

    void AddFile(const QString &APath)
    {
        FAnswer = APath;
        FForm->findChild<QAction *>(QStringLiteral("AddSoundFile1"))->trigger();
    }

    QPushButton *Button(const char *AName) const { return FForm->findChild<QPushButton *>(QLatin1String(AName)); }
    QString Status() const { return CellText(FForm->findChild<QTreeView *>(QStringLiteral("ListView1")), 0, 1); }
    // Through the window, as the system delivers keys, so shortcuts take part.
    void PressF5() const { QTest::keyClick(FForm->windowHandle(), Qt::Key_F5); }

    // File > Process All Files..., its results into a folder of their own.
    void ProcessAll()
    {
        const QString folder = FData.filePath(QStringLiteral("results"));
        ASSERT_TRUE(QDir().mkpath(folder));
        TProcessAll::SetEndBoxAnswer([](const QString &) { return false; });
        QTimer::singleShot(0, [folder] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit *>(QStringLiteral("FolderEdit"))->setText(folder);
            dialog->accept();
        });
        FForm->findChild<QAction *>(QStringLiteral("ProcessAllFiles1"))->trigger();
        // F5 reaches the active window only.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    // The level heard over half a second, after the server's own delay.
    static double HeardLevel()
    {
        const size_t from = Server().Recorded().size() + TPulseServer::Rate * 3 / 10;
        WaitUntil([&] { return Server().Recorded().size() > from + TPulseServer::Rate / 2; }, 20000);
        return SoundAnalysis::Rms(Server().Recorded(), from, from + TPulseServer::Rate / 2);
    }

    // The pitch heard over a second, after a second for a switch to be heard.
    static double HeardHz()
    {
        const size_t from = Server().Recorded().size() + TPulseServer::Rate;
        WaitUntil([&] { return Server().Recorded().size() > from + TPulseServer::Rate; }, 20000);
        return SoundAnalysis::DominantFrequency(Server().Recorded(), from, from + TPulseServer::Rate);
    }

    QTemporaryDir FData;
    std::unique_ptr<TAppForm> FForm;
    QList<TMessage> FMessages;
    QString FAnswer;
};

TEST_F(AppFormPreviewTest, F5PlaysStreamedAndStopsWithoutTouchingPlaysState)
{
    const QString tone = FData.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 20));
    AddFile(tone);
    // A result of an earlier Play, which the preview must leave as it is.
    QFile work(WorkFile());
    ASSERT_TRUE(work.open(QIODevice::WriteOnly));
    work.write("an earlier result");
    work.close();
    QPushButton *preview = Button("ButtonPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->height(), Button("ButtonSave")->height());
    EXPECT_GE(preview->width(), Button("ButtonSave")->width());
    EXPECT_GT(preview->x(), Button("ButtonSave")->x());
    ASSERT_TRUE(Server().StartRecording());

    PressF5();
    EXPECT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    // "Robot", the effect at start, leaves a pure tone quiet but audible.
    ASSERT_TRUE(
        WaitUntil([&] { return SoundAnalysis::FirstLoudSample(Server().Recorded(), 100).has_value(); }, 20000));

    // The window answers while it plays: another effect is taken at once.
    auto *effects = FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    effects->setCurrentIndex(effects->findText(QStringLiteral("Chorus")));
    QTest::qWait(600);
    EXPECT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    PressF5();
    const int64_t stoppedAt = TPulseServer::NowMs();
    QTest::qWait(500);
    const std::vector<int16_t> heard = Server().StopRecording();

    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    const size_t quietFrom = size_t((stoppedAt - *Server().RecordingStartMs() + 150) * TPulseServer::Rate / 1000);
    EXPECT_LT(SoundAnalysis::Rms(heard, quietFrom), 30);
    ASSERT_TRUE(work.open(QIODevice::ReadOnly));
    EXPECT_EQ(work.readAll(), QByteArray("an earlier result"));
    EXPECT_EQ(Status(), QString());
    EXPECT_FALSE(Button("ButtonSave")->isEnabled());
    EXPECT_EQ(Button("ButtonPlay")->text(), QStringLiteral("Play"));
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(AppFormPreviewTest, AnInputThatCannotBeReadGivesTheErrorBoxAndNoSound)
{
    AddFile(FData.filePath(QStringLiteral("gone.mp3")));
    ASSERT_TRUE(Server().StartRecording());
    QTest::mouseClick(Button("ButtonPreview"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !FMessages.isEmpty(); }, 20000));
    QTest::qWait(300);
    const std::vector<int16_t> heard = Server().StopRecording();

    EXPECT_EQ(FMessages, (QList<TMessage>{{QStringLiteral("Operation Failed!"), QStringLiteral("Error"),
                                           TUserDialogs::IconError}}));
    EXPECT_EQ(Button("ButtonPreview")->text(), QStringLiteral("Preview"));
    EXPECT_EQ(Status(), QString());
    EXPECT_FALSE(SoundAnalysis::FirstLoudSample(heard, 100).has_value());
}

// A Custom slider that speeds the preview up to its end by itself brings the
// button back to "Preview", and F5 then acts as the button says.
TEST_F(AppFormPreviewTest, APreviewThatASliderSpedToItsEndLetsTheButtonAndF5Agree)
{
    const QString tone = FData.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 4));
    AddFile(tone);
    auto *effects = FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    effects->setCurrentText(QStringLiteral("Custom"));
    QPushButton *preview = Button("ButtonPreview");
    PressF5();
    ASSERT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    QTest::qWait(1000);
    auto *tempo = FForm->findChild<QSlider *>(QStringLiteral("TrackBar2"));
    tempo->setFocus();
    // As a user moves it: step by step, each heard at once.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(tempo, Qt::Key_PageUp);
    ASSERT_GT(tempo->value(), 100);
    ASSERT_TRUE(WaitUntil([&] { return preview->text() == QStringLiteral("Preview"); }, 10000));

    PressF5();
    EXPECT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    QTest::qWait(300);
    PressF5();
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.size();
}

// A switch that cannot go on (the tool is gone) ends the preview there and
// then: the button says so at once, and F5 acts on what it says.
TEST_F(AppFormPreviewTest, ASwitchThatCannotGoOnShowsPreviewAtOnce)
{
    const QString tone = FData.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 20));
    AddFile(tone);
    QPushButton *preview = Button("ButtonPreview");
    PressF5();
    ASSERT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    QTest::qWait(500);
    auto *effects = FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    {
        const TScopedEnv path("PATH", FData.path().toUtf8());
        effects->setCurrentText(QStringLiteral("Chorus"));
        EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    }
    ASSERT_TRUE(WaitUntil([&] { return !FMessages.isEmpty(); }, 10000));
    EXPECT_EQ(FMessages, (QList<TMessage>{
                             {QStringLiteral("Operation Failed!"), QStringLiteral("Error"), TUserDialogs::IconError}}));
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    PressF5();
    EXPECT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    PressF5();
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
}

// The voices window's Preview plays the list's file through the voice as it is
// being shaped: a move of the pitch slider is heard while it plays.
TEST_F(AppFormPreviewTest, TheVoicesWindowPlaysTheVoiceAsItIsShaped)
{
    const QString tone = FData.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 20)); // 440 Hz
    AddFile(tone);
    FForm->findChild<QAction *>(QStringLiteral("Voices1"))->trigger();
    auto *voices = FForm->findChild<TVoicesForm *>();
    ASSERT_NE(voices, nullptr);
    auto *pitch = voices->findChild<QSlider *>(QStringLiteral("TrackBarPitch"));
    pitch->setValue(12);
    // Formants kept, a pure tone's level would follow its own spectrum's envelope, far down.
    voices->findChild<QComboBox *>(QStringLiteral("ComboBoxFormant"))->setCurrentIndex(int(TFormant::Shift));
    ASSERT_TRUE(Server().StartRecording());
    auto *preview = voices->findChild<QPushButton *>(QStringLiteral("ButtonPreview"));
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    ASSERT_TRUE(
        WaitUntil([&] { return SoundAnalysis::FirstLoudSample(Server().Recorded(), 100).has_value(); }, 20000));
    EXPECT_NEAR(HeardHz(), 880, 15);
    pitch->setValue(-12);
    EXPECT_NEAR(HeardHz(), 220, 15);
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    Server().StopRecording();
    EXPECT_TRUE(FMessages.isEmpty());
}

// A saved voice chosen in the Filter list is what F5 plays.
TEST_F(AppFormPreviewTest, F5PlaysTheSavedVoiceChosenInTheFilterList)
{
    TVoiceStore().Save(QStringLiteral("Up"), {{12, TFormant::Shift, TDenoise::Off, 0}, {}});
    TEffectList::VoicesChanged();
    const QString tone = FData.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(SoundInputs::Make(tone, 20)); // 440 Hz
    AddFile(tone);
    FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("Up"));
    ASSERT_TRUE(Server().StartRecording());
    PressF5();
    ASSERT_TRUE(
        WaitUntil([&] { return SoundAnalysis::FirstLoudSample(Server().Recorded(), 100).has_value(); }, 20000));
    EXPECT_NEAR(HeardHz(), 880, 15);
    PressF5();
    Server().StopRecording();
    EXPECT_TRUE(FMessages.isEmpty());
}

// What starts second while something else is under way: the main window's
// preview (F5), the voices window's, Play's run or a batch.
enum class TStart { Preview, VoicesPreview, Play, ProcessAll };

struct TOneAtATimeCase
{
    const char *Name;
    TStart First;
    TStart Second;
};

void PrintTo(const TOneAtATimeCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class PreviewBesideARun : public AppFormPreviewTest, public ::testing::WithParamInterface<TOneAtATimeCase>
{
protected:
    void Start(TStart AWhat)
    {
        switch (AWhat) {
        case TStart::Preview:
            return PressF5();
        case TStart::VoicesPreview:
            return QTest::mouseClick(VoicesPreview(), Qt::LeftButton);
        case TStart::Play:
            return QTest::mouseClick(Button("ButtonPlay"), Qt::LeftButton);
        case TStart::ProcessAll:
            return ProcessAll();
        }
    }

    QPushButton *VoicesPreview() const { return FVoices->findChild<QPushButton *>(QStringLiteral("ButtonPreview")); }

    TVoicesForm *FVoices = nullptr; // once opened
};

// One thing is heard at a time: a run or a batch ends the preview, and F5
// waits until the Play button reads "Play" again. The run and the batch make
// no sound of their own while they compute, so what is heard then is a
// preview left running.
TEST_P(PreviewBesideARun, EndsThePreviewOrWaitsForIt)
{
    // Long enough that Robot is still computing it while the checks are made.
    const QString noise = FData.filePath(QStringLiteral("noise.wav"));
    ASSERT_TRUE(SoundInputs::Make(noise, 120, QStringLiteral("anoisesrc")));
    AddFile(noise);
    QPushButton *preview = Button("ButtonPreview");
    QPushButton *play = Button("ButtonPlay");
    ASSERT_TRUE(Server().StartRecording());
    Start(GetParam().First);
    if (GetParam().First == TStart::Preview) {
        ASSERT_TRUE(
            WaitUntil([&] { return SoundAnalysis::FirstLoudSample(Server().Recorded(), 1000).has_value(); }, 20000));
    }

    Start(GetParam().Second);
    EXPECT_EQ(play->text(), QStringLiteral("Stop"));
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_LT(HeardLevel(), 30);
    ASSERT_EQ(Status(), QStringLiteral("Processing...")) << "the run ended too soon to tell";
    EXPECT_EQ(play->text(), QStringLiteral("Stop"));
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));

    // Stopped, the window is as ready for a preview as before.
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return play->text() == QStringLiteral("Play"); }, 20000));
    EXPECT_TRUE(preview->isEnabled());
    PressF5();
    EXPECT_EQ(preview->text(), QStringLiteral("Stop Preview"));
    EXPECT_GT(HeardLevel(), 300);
    PressF5();
    Server().StopRecording();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.constFirst().Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, PreviewBesideARun,
                         ::testing::Values(TOneAtATimeCase{"PlayDuringAPreview", TStart::Preview, TStart::Play},
                                           TOneAtATimeCase{"ProcessAllDuringAPreview", TStart::Preview,
                                                           TStart::ProcessAll},
                                           TOneAtATimeCase{"F5DuringPlaysRun", TStart::Play, TStart::Preview},
                                           TOneAtATimeCase{"F5DuringABatch", TStart::ProcessAll, TStart::Preview}),
                         CaseName<TOneAtATimeCase>);

// Both windows open, each with a preview of its own.
class PreviewsOfBothWindows : public PreviewBesideARun
{
protected:
    // A long 440 Hz tone, which the Filter list's saved voice raises an octave
    // and the voices window lowers one: each preview is told by its pitch.
    void SetUp() override
    {
        PreviewBesideARun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TVoiceStore().Save(QStringLiteral("Up"), {{12, TFormant::Shift, TDenoise::Off, 0}, {}});
        TEffectList::VoicesChanged();
        FForm->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("Up"));
        const QString tone = FData.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(SoundInputs::Make(tone, 120));
        AddFile(tone);
        FForm->findChild<QAction *>(QStringLiteral("Voices1"))->trigger();
        FVoices = FForm->findChild<TVoicesForm *>();
        ASSERT_NE(FVoices, nullptr);
        FVoices->findChild<QSlider *>(QStringLiteral("TrackBarPitch"))->setValue(-12);
        FVoices->findChild<QComboBox *>(QStringLiteral("ComboBoxFormant"))->setCurrentIndex(int(TFormant::Shift));
        // F5 reaches the active window only.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    static bool IsRun(TStart AStart) { return AStart == TStart::Play || AStart == TStart::ProcessAll; }

    // The shares of 880 Hz (the main window's preview) and 220 Hz (the voices
    // window's) in a second heard after a second for a switch to be heard.
    static std::pair<double, double> HeardShares()
    {
        const size_t from = Server().Recorded().size() + TPulseServer::Rate;
        WaitUntil([&] { return Server().Recorded().size() > from + TPulseServer::Rate; }, 20000);
        const std::vector<int16_t> heard = Server().Recorded();
        return {SoundAnalysis::ToneShare(heard, 880, from, from + TPulseServer::Rate),
                SoundAnalysis::ToneShare(heard, 220, from, from + TPulseServer::Rate)};
    }
};

// One sound at a time across both windows: either preview ends the other, a
// run or a batch ends either and greys both buttons, and a change in one
// window's controls switches only that window's preview.
TEST_P(PreviewsOfBothWindows, OneIsHeardAndEachButtonShowsItsOwn)
{
    const TOneAtATimeCase &c = GetParam();
    QPushButton *mainPreview = Button("ButtonPreview");
    QPushButton *voicesPreview = VoicesPreview();
    QPushButton *play = Button("ButtonPlay");
    ASSERT_TRUE(Server().StartRecording());
    Start(c.First);
    if (!IsRun(c.First)) {
        ASSERT_TRUE(
            WaitUntil([&] { return SoundAnalysis::FirstLoudSample(Server().Recorded(), 100).has_value(); }, 20000));
    }
    Start(c.Second);

    if (IsRun(c.First) || IsRun(c.Second)) {
        EXPECT_EQ(play->text(), QStringLiteral("Stop"));
        for (QPushButton *preview : {mainPreview, voicesPreview}) {
            EXPECT_EQ(preview->text(), QStringLiteral("Preview")) << preview->window()->objectName().toStdString();
            EXPECT_FALSE(preview->isEnabled()) << preview->window()->objectName().toStdString();
        }
        EXPECT_LT(HeardLevel(), 30);
        ASSERT_EQ(Status(), QStringLiteral("Processing...")) << "the run ended too soon to tell";
        // Stopped, the voices window is as ready for a preview as before.
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return play->text() == QStringLiteral("Play"); }, 20000));
        ASSERT_TRUE(voicesPreview->isEnabled());
        QTest::mouseClick(voicesPreview, Qt::LeftButton);
        EXPECT_EQ(voicesPreview->text(), QStringLiteral("Stop Preview"));
        EXPECT_GT(HeardLevel(), 300);
        QTest::mouseClick(voicesPreview, Qt::LeftButton);
    } else {
        const bool voicesHeard = c.Second == TStart::VoicesPreview;
        QPushButton *heard = voicesHeard ? voicesPreview : mainPreview;
        QPushButton *ended = voicesHeard ? mainPreview : voicesPreview;
        EXPECT_EQ(heard->text(), QStringLiteral("Stop Preview"));
        EXPECT_EQ(ended->text(), QStringLiteral("Preview"));
        EXPECT_TRUE(ended->isEnabled());
        // The other window's controls move: what plays is not theirs to switch.
        if (voicesHeard)
            FForm->findChild<QSlider *>(QStringLiteral("TrackBar1"))->setValue(20);
        else
            FVoices->findChild<QSlider *>(QStringLiteral("TrackBarGain"))->setValue(3);
        const auto [mainShare, voicesShare] = HeardShares();
        // The raised tone spreads more than the lowered one; the other is not there at all.
        EXPECT_GT(voicesHeard ? voicesShare : mainShare, 0.05) << mainShare << " " << voicesShare;
        EXPECT_LT(voicesHeard ? mainShare : voicesShare, 0.01) << mainShare << " " << voicesShare;
        EXPECT_EQ(heard->text(), QStringLiteral("Stop Preview"));
        QTest::mouseClick(heard, Qt::LeftButton);
        EXPECT_EQ(heard->text(), QStringLiteral("Preview"));
    }
    Server().StopRecording();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.constFirst().Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PreviewsOfBothWindows,
    ::testing::Values(TOneAtATimeCase{"PlayDuringTheVoicesPreview", TStart::VoicesPreview, TStart::Play},
                      TOneAtATimeCase{"ProcessAllDuringTheVoicesPreview", TStart::VoicesPreview, TStart::ProcessAll},
                      TOneAtATimeCase{"VoicesPreviewDuringPlaysRun", TStart::Play, TStart::VoicesPreview},
                      TOneAtATimeCase{"VoicesPreviewDuringABatch", TStart::ProcessAll, TStart::VoicesPreview},
                      TOneAtATimeCase{"VoicesPreviewDuringTheMainOne", TStart::Preview, TStart::VoicesPreview},
                      TOneAtATimeCase{"MainPreviewDuringTheVoicesOne", TStart::VoicesPreview, TStart::Preview}),
    CaseName<TOneAtATimeCase>);

// A failure is told by the window whose preview failed, in its own words, once.
TEST_F(AppFormPreviewTest, TheVoicesWindowsPreviewFailureIsToldThereOnly)
{
    AddFile(FData.filePath(QStringLiteral("gone.mp3")));
    FForm->findChild<QAction *>(QStringLiteral("Voices1"))->trigger();
    auto *preview = FForm->findChild<TVoicesForm *>()->findChild<QPushButton *>(QStringLiteral("ButtonPreview"));
    QTest::mouseClick(preview, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !FMessages.isEmpty(); }, 20000));
    QTest::qWait(300);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].Text.startsWith(QStringLiteral("The preview failed: ")))
        << FMessages[0].Text.toStdString();
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    EXPECT_EQ(Button("ButtonPreview")->text(), QStringLiteral("Preview"));
}
