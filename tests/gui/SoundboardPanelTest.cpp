// The live voice window's soundboard against the private sound server, and
// --play-sound from another process of the real program.

#include "audio/VirtualMicrophone.h"
#include "gui/AppForm.h"
#include "gui/LiveVoiceForm.h"
#include "gui/SingleInstance.h"
#include "gui/SoundboardPanel.h"
#include "gui/UserDialogs.h"
#include "support/PulseServerFixture.h"
#include "support/ScopedEnv.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"
#include "support/TestConfigFolder.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "support/QtPrinters.h"

namespace {

// Runs each test against the private sound server, whose output FServer records. Every test gets
// its own temporary folder holding tone.wav and "noise & more.mp3", an emptied soundboard in the
// settings, and message boxes captured into FMessages instead of shown.
class SoundboardPanelTest : public TPulseServerFixture
{
protected:
    // The soundboard is kept in the settings: a folder of the suite's own.
    static void SetUpTestSuite() { TTestConfigFolder::Create(); }
    static void TearDownTestSuite() { TTestConfigFolder::Remove(); }

    void SetUp() override
    {
        TPulseServerFixture::SetUp();
        // gtest does not run the body after a skip or fatal failure in SetUp, so nothing more is
        // prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetSounds();
        // tone.wav is the one-second tone that later tests listen for at 440 Hz; the noise file's
        // space and '&' exercise path and button-text handling.
        ASSERT_TRUE(SoundInputs::Make(File("tone.wav"), 1));
        ASSERT_TRUE(SoundInputs::Make(File("noise & more.mp3"), 1, QStringLiteral("anoisesrc")));
        // Each box's text is appended to FMessages, so tests that expect no box assert that
        // FMessages is empty.
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &, int) { FMessages << AText; });
    }

    // Drops the answer, whose lambda captures this, before the fixture is destroyed.
    void TearDown() override { TUserDialogs::SetMessageAnswer(nullptr); }

    // Each test starts with an empty soundboard.
    static void ForgetSounds()
    {
        QSettings settings(QStringLiteral("Quillaby"), QStringLiteral("Tonara"));
        settings.beginGroup(QStringLiteral("Settings"));
        // Only keys in the Settings group that begin with "Soundboard" are removed; other saved
        // choices, such as the output, remain.
        for (const QString &key : settings.childKeys())
            if (key.startsWith(QLatin1String("Soundboard")))
                settings.remove(key);
        // The removal reaches the settings store before a window reads it.
        settings.sync();
    }

    QString File(const char *AName) const { return FFolder.filePath(QString::fromUtf8(AName)); }

    // Finds widgets by objectName and returns null when none exists.
    template <typename T> static T *Child(QWidget &AForm, const QString &AName) { return AForm.findChild<T *>(AName); }

    // The soundboard's sounds, as their buttons show them (their files).
    static QStringList Sounds(QWidget &AForm)
    {
        QStringList sounds;
        // Buttons are numbered from 1, and the loop stops at the first missing number; each
        // tooltip holds the sound's file path.
        for (int i = 1; auto *button = Child<QPushButton>(AForm, QStringLiteral("ButtonSound%1").arg(i)); ++i)
            sounds << button->toolTip();
        return sounds;
    }

    // The files dropped onto the soundboard, as a file manager drops them.
    static void Drop(QWidget &AForm, const QStringList &APaths)
    {
        auto *panel = AForm.findChild<TSoundboardPanel *>();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : APaths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // The drag-enter has to be accepted, as on a desktop, before the drop is sent; a panel
        // that refuses these URLs fails here.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &drop);
        // Lets work queued by the drop run before the caller inspects the soundboard.
        QCoreApplication::processEvents();
    }

    // Adds APath with "Add Sound...", the dialog answered.
    static void AddSound(QWidget &AForm, const QString &APath)
    {
        // The file dialog is answered with APath, with true as if confirmed. The answer is removed
        // afterwards so later dialogs are not answered silently.
        TUserDialogs::SetFileAnswer([APath](bool, TUserDialogs::TFileRequest &ARequest) {
            ARequest.FileName = APath;
            return true;
        });
        QTest::mouseClick(Child<QPushButton>(AForm, QStringLiteral("ButtonAddSound")), Qt::LeftButton);
        TUserDialogs::SetFileAnswer(nullptr);
    }

    // Whether the recording hears the 440 Hz tone within 10 s.
    bool HearsTheTone(size_t AFrom = 0)
    {
        // Polls the recording until a loud sample appears after AFrom. It waits for half a second
        // more (Rate/2 samples), then measures the dominant frequency over a quarter second
        // starting 0.1 s after the onset, which skips the attack.
        std::vector<int16_t> heard;
        std::optional<size_t> start;
        WaitUntil(
            [&] {
                heard = FServer.Recorded();
                if (heard.size() <= AFrom)
                    return false;
                start = SoundAnalysis::FirstLoudSample(std::vector<int16_t>(heard.begin() + long(AFrom), heard.end()));
                // The check for Rate/2 samples past the onset keeps the analysed window, which
                // spans 0.1 s to 0.35 s after the onset, inside the recorded samples.
                return start && heard.size() > AFrom + *start + TPulseServer::Rate / 2;
            },
            10000);
        if (!start)
            return false;
        const size_t from = AFrom + *start + TPulseServer::Rate / 10;
        const double hz = SoundAnalysis::DominantFrequency(heard, from, from + TPulseServer::Rate / 4);
        EXPECT_NEAR(hz, 440, 5);
        return true;
    }

    QTemporaryDir FFolder;
    QStringList FMessages;
};

// Neither a file that is no sound nor a named pipe (never opened: it would
// hang the window) joins the soundboard; each is named in the box.
TEST_F(SoundboardPanelTest, WhatIsNoSoundIsRefusedWithABoxWhenAddedAndTheListStays)
{
    // notes.mp3 holds plain text, so its extension alone must not make it a sound; mkfifo then
    // creates pipe.wav as a named pipe.
    QFile text(File("notes.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound at all\n");
    text.close();
    ASSERT_EQ(mkfifo(File("pipe.wav").toLocal8Bit().constData(), 0600), 0);
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    AddSound(form, File("tone.wav"));
    // On failure, any boxes raised are printed.
    ASSERT_EQ(Sounds(form), QStringList{File("tone.wav")}) << FMessages.join(u'\n').toStdString();

    // Three files are dropped at once: the two unusable ones are named together in a single box,
    // and the good one is still added after tone.wav.
    Drop(form, {File("notes.mp3"), File("pipe.wav"), File("noise & more.mp3")});
    EXPECT_TRUE(WaitUntil([&] { return !FMessages.isEmpty(); }, 10000));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(QLatin1String("notes.mp3"))) << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[0].contains(QLatin1String("pipe.wav"))) << FMessages[0].toStdString();
    EXPECT_EQ(Sounds(form), (QStringList{File("tone.wav"), File("noise & more.mp3")}));
    // Button text is the number, three spaces and the file name, with '&' doubled so Qt shows a
    // literal ampersand rather than a mnemonic.
    EXPECT_EQ(Child<QPushButton>(form, QStringLiteral("ButtonSound2"))->text(), QStringLiteral("2   noise && more.mp3"));
}

TEST_F(SoundboardPanelTest, TheSoundsTheirOrderAndVolumesComeBackInTheNextWindow)
{
    {
        TLiveVoiceForm form(nullptr);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        // tone.wav is added twice, since the soundboard keeps duplicates. Removing sound 1 shifts
        // the others: noise (volume 40) becomes 1 and the second tone (volume 150) becomes 2.
        for (const char *name : {"tone.wav", "noise & more.mp3", "tone.wav"})
            AddSound(form, File(name));
        Child<QSlider>(form, QStringLiteral("TrackBarSoundVolume2"))->setValue(40);
        Child<QSlider>(form, QStringLiteral("TrackBarSoundVolume3"))->setValue(150);
        QTest::mouseClick(Child<QToolButton>(form, QStringLiteral("ButtonRemoveSound1")), Qt::LeftButton);
        // The removal may complete later, so the test waits for two buttons.
        ASSERT_TRUE(WaitUntil([&] { return Sounds(form).size() == 2; }));
        form.close();
    }
    // The next window is never shown: the saved soundboard is already in place after construction.
    TLiveVoiceForm next(nullptr);
    next.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(Sounds(next), (QStringList{File("noise & more.mp3"), File("tone.wav")}));
    EXPECT_EQ(Child<QSlider>(next, QStringLiteral("TrackBarSoundVolume1"))->value(), 40);
    EXPECT_EQ(Child<QSlider>(next, QStringLiteral("TrackBarSoundVolume2"))->value(), 150);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

// Key 1 plays the first sound: to the speakers without live voice, into
// "Tonara Microphone" with it.
class SoundboardKeyTest : public SoundboardPanelTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(SoundboardKeyTest, KeyOnePlaysTheFirstSound)
{
    const bool live = GetParam();
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    AddSound(form, File("tone.wav"));
    AddSound(form, File("noise & more.mp3"));
    form.show();
    // Key events go to the active window, so the test waits until the form is active.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    if (live) {
        // Choosing "Tonara Microphone" and pressing Start makes the form live; the recording then
        // listens to the virtual microphone's source.
        Child<QComboBox>(form, QStringLiteral("ComboBoxOutput"))->setCurrentText(QStringLiteral("Tonara Microphone"));
        QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("ButtonStart")), Qt::LeftButton);
        ASSERT_TRUE(form.IsLive()) << FMessages.join(u'\n').toStdString();
    }
    ASSERT_TRUE(FServer.StartRecording(live ? QLatin1String(TVirtualMicrophone::SourceName) : QString()));
    // 300 ms are recorded first so that a sound already playing is not mistaken for the key's.
    QTest::qWait(300);
    EXPECT_FALSE(SoundAnalysis::FirstLoudSample(FServer.Recorded()).has_value()) << "nothing plays before the key";
    // The sample count at the press marks where analysis begins.
    const size_t pressedAt = FServer.Recorded().size();
    QTest::keyClick(&form, Qt::Key_1);
    EXPECT_TRUE(HearsTheTone(pressedAt));
    FServer.StopRecording();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Output, SoundboardKeyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &AInfo) {
                             return AInfo.param ? "LiveToTheMicrophone" : "SpeakersWithoutLive";
                         });

// "Hear sounds myself" is on by default for "Tonara Microphone" (to the
// speakers, sounds are heard anyway), and live it plays the sounds there too.
TEST_F(SoundboardPanelTest, SoundsToTheMicrophoneAreHeardOnTheSpeakersByDefault)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    AddSound(form, File("tone.wav"));
    auto *output = Child<QComboBox>(form, QStringLiteral("ComboBoxOutput"));
    auto *hear = Child<QCheckBox>(form, QStringLiteral("CheckBoxHearSounds"));
    output->setCurrentText(QStringLiteral("Speakers"));
    // With Speakers the box is disabled; for the microphone it becomes enabled and checked by
    // default.
    EXPECT_FALSE(hear->isEnabled());
    output->setCurrentText(QStringLiteral("Tonara Microphone"));
    EXPECT_TRUE(hear->isEnabled());
    EXPECT_TRUE(hear->isChecked());
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("ButtonStart")), Qt::LeftButton);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(u'\n').toStdString();
    // While live the box is locked, and it is enabled again after the second Start click ends
    // live.
    EXPECT_FALSE(hear->isEnabled()) << "settled at the start";
    // This recording is the fixture's default rather than the microphone source, so hearing the
    // tone in it shows the sound also goes to the speakers.
    ASSERT_TRUE(FServer.StartRecording());
    const size_t pressedAt = FServer.Recorded().size();
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("ButtonSound1")), Qt::LeftButton);
    EXPECT_TRUE(HearsTheTone(pressedAt));
    FServer.StopRecording();
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("ButtonStart")), Qt::LeftButton);
    EXPECT_TRUE(hear->isEnabled());
}

// The user's "Hear sounds myself" is kept: the next window has it, and
// another output and back again leaves it as the user set it.
TEST_F(SoundboardPanelTest, HearSoundsMyselfComesBackAsTheUserLeftIt)
{
    // Runs once with the box off and once with it on. Each pass closes the window so the choice is
    // saved, then reopens it.
    for (const bool hear : {false, true}) {
        SCOPED_TRACE(hear);
        {
            TLiveVoiceForm form(nullptr);
            form.setAttribute(Qt::WA_DeleteOnClose, false);
            form.show();
            Child<QComboBox>(form, QStringLiteral("ComboBoxOutput"))
                ->setCurrentText(QStringLiteral("Tonara Microphone"));
            auto *box = Child<QCheckBox>(form, QStringLiteral("CheckBoxHearSounds"));
            // Clicks only when the state differs, since the default for the microphone is checked.
            if (box->isChecked() != hear)
                QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_EQ(box->isChecked(), hear);
            form.close();
        }
        TLiveVoiceForm next(nullptr);
        next.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *output = Child<QComboBox>(next, QStringLiteral("ComboBoxOutput"));
        ASSERT_EQ(output->currentText(), QStringLiteral("Tonara Microphone"));
        auto *box = Child<QCheckBox>(next, QStringLiteral("CheckBoxHearSounds"));
        EXPECT_EQ(box->isChecked(), hear);
        // Switching away and back must not reset the box to its default.
        output->setCurrentText(QStringLiteral("Speakers"));
        output->setCurrentText(QStringLiteral("Tonara Microphone"));
        EXPECT_EQ(box->isChecked(), hear);
        EXPECT_EQ(next.findChild<TSoundboardPanel *>()->HearsSounds(), hear);
    }
}

// A key held down (the desktop repeating its press) plays its sound once.
TEST_F(SoundboardPanelTest, AKeyHeldDownPlaysItsSoundOnce)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    AddSound(form, File("tone.wav"));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(FServer.StartRecording());
    const size_t pressedAt = FServer.Recorded().size();
    // Held for two seconds, past the one-second sound's end: a repeat that
    // played would be heard after it.
    QTest::simulateEvent(&form, true, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false);
    for (int repeat = 0; repeat < 6; ++repeat) {
        QTest::qWait(300);
        QTest::simulateEvent(&form, true, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), true);
    }
    QTest::simulateEvent(&form, false, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false);
    ASSERT_TRUE(HearsTheTone(pressedAt));
    // Records 1.5 s more after the tone is detected, so any second play would be captured.
    QTest::qWait(1500);
    const std::vector<int16_t> heard = FServer.StopRecording();
    // Sounding samples from the press, divided by Rate, give seconds. One play of the one-second
    // tone lands between 0.9 and 1.2, while a replay would push it well past 1.2.
    const double seconds = double(SoundAnalysis::SoundingSamples(heard, pressedAt)) / TPulseServer::Rate;
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 1.2);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

// A sound deleted after it was added: a box when pressed, nothing played, the soundboard as it was.
TEST_F(SoundboardPanelTest, ASoundWhoseFileVanishedGetsABoxWhenPressed)
{
    // The test deletes a copy, leaving tone.wav in place.
    ASSERT_TRUE(QFile::copy(File("tone.wav"), File("gone.wav")));
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    AddSound(form, File("gone.wav"));
    ASSERT_TRUE(QFile::remove(File("gone.wav")));
    ASSERT_TRUE(FServer.StartRecording());
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("ButtonSound1")), Qt::LeftButton);
    // The click is handled synchronously, so the box has been captured already.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(File("gone.wav"))) << FMessages[0].toStdString();
    QTest::qWait(500);
    EXPECT_FALSE(SoundAnalysis::FirstLoudSample(FServer.StopRecording()).has_value());
    EXPECT_EQ(Sounds(form), QStringList{File("gone.wav")});
}

// A later start of the real program asks the running window for a sound and
// ends with its answer.
TEST_F(SoundboardPanelTest, PlaySoundFromAnotherProcessIsHeardOrRefusedWithItsReason)
{
    QTemporaryDir runtime;
    // The changed variable lasts for this scope and is inherited by the QProcess starts below.
    const TScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    TAppForm appForm(nullptr, VersionFixture::TonaraExecutable());
    TSingleInstance instance;
    // The first callback receives argument lists and is ignored here; the second answers sound
    // requests through the app form.
    ASSERT_TRUE(instance.Listen([](const QStringList &) {},
                                [&appForm](const QString &ASound) { return appForm.PlaySoundFromAnotherStart(ASound); }));
    // Waits, with the event loop turning, for a start to end; its exit code and standard error.
    const auto playSound = [](const QString &ASound) {
        QProcess process;
        process.start(VersionFixture::TonaraExecutable(), {QStringLiteral("--play-sound"), ASound});
        // The started program is given up to 30 s to end.
        EXPECT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000));
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };
    // Before Live Voice is open, the request is refused with exit code 1 and this exact message on
    // standard error.
    EXPECT_EQ(playSound(QStringLiteral("1")),
              std::make_pair(1, QStringLiteral("Live Voice is not open in the running Tonara: open it (File, Live "
                                               "Voice...) first.\n")));

    // Opens Live Voice as a child of appForm, where findChild looks for it.
    appForm.LiveVoice1Click();
    auto *liveVoice = appForm.findChild<TLiveVoiceForm *>();
    ASSERT_NE(liveVoice, nullptr);
    AddSound(*liveVoice, File("tone.wav"));
    ASSERT_TRUE(FServer.StartRecording());
    // A served request ends with code 0 and empty standard error, and the tone is heard.
    EXPECT_EQ(playSound(QStringLiteral("1")), std::make_pair(0, QString()));
    EXPECT_TRUE(HearsTheTone());

    QFile text(File("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound\n");
    text.close();
    // A file path is accepted as well as a number; a file that is no sound is refused with its
    // path in the message.
    const auto [code, message] = playSound(File("notes.wav"));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(message.contains(File("notes.wav"))) << message.toStdString();
    // A number past the end is refused with the soundboard's count.
    EXPECT_EQ(playSound(QStringLiteral("13")),
              std::make_pair(1, QStringLiteral("The soundboard has no sound 13: it holds 1.\n")));
    EXPECT_TRUE(FMessages.isEmpty()) << "a request from another start shows no box";
    FServer.StopRecording();
}

// A flood of requests is served one by one, each answered, and leaves no more
// than the soundboard can stop at once.
TEST_F(SoundboardPanelTest, AFloodOfSoundRequestsIsAnsweredAndStopsAtOnce)
{
    QTemporaryDir runtime;
    const TScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    AddSound(form, File("tone.wav"));
    TSingleInstance instance;
    ASSERT_TRUE(instance.Listen([](const QStringList &) {},
                                [&form](const QString &ASound) { return form.PlaySoundFromAnotherStart(ASound); }));
    // 4 threads each send 50 requests, and all 200 must be reported as taken.
    constexpr int Senders = 4;
    constexpr int EachSends = 50;
    std::atomic<int> taken{0};
    std::atomic<int> done{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < Senders; ++i)
        senders.emplace_back([&] {
            for (int j = 0; j < EachSends; ++j)
                taken += TSingleInstance::RequestSound(QStringLiteral("1")).Taken ? 1 : 0;
            ++done;
        });
    // The answers come from this thread's event loop, so it keeps turning for up to 60 s while the
    // senders run; they are joined afterwards.
    WaitUntil([&] { return done == Senders; }, 60000);
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(taken, Senders * EachSends);
    ASSERT_TRUE(FServer.StartRecording());
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("ButtonStopSounds")), Qt::LeftButton);
    QTest::qWait(500);
    const std::vector<int16_t> heard = FServer.StopRecording();
    // What the server had queued before the stop plays out first.
    EXPECT_LT(SoundAnalysis::Rms(heard, heard.size() - TPulseServer::Rate / 4), 100);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

} // namespace
