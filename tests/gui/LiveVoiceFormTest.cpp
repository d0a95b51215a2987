// The live voice window against the private sound server.

#include "audio/VirtualMicrophone.h"
#include "effects/VoiceStore.h"
#include "gui/LiveVoiceForm.h"
#include "gui/UserDialogs.h"
#include "support/PulseServer.h"
#include "support/ScopedEnv.h"
#include "support/SoundAnalysis.h"
#include "support/TestConfigFolder.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/QtPrinters.h"

class LiveVoiceFormTest : public ::testing::Test
{
protected:
    // The window keeps its choices in the settings: a folder of the suite's own.
    static void SetUpTestSuite() { TTestConfigFolder::Create(); }
    static void TearDownTestSuite() { TTestConfigFolder::Remove(); }

    void SetUp() override
    {
        if (!TPulseServer::Installed())
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(FServer.IsRunning()) << FServer.Error().toStdString();
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &, int) { FMessages << AText; });
    }

    void TearDown() override { TUserDialogs::SetMessageAnswer(nullptr); }

    bool MicrophoneExists() const
    {
        QByteArray out;
        FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &out);
        return out.contains(TVirtualMicrophone::SourceName);
    }

    template <typename T> static T *Child(QWidget &AForm, const char *AName)
    {
        return AForm.findChild<T *>(QLatin1String(AName));
    }

    // Clicks Start with "Tonara Microphone" as the output; the Start button.
    static QPushButton *StartToTheMicrophone(QWidget &AForm)
    {
        Child<QComboBox>(AForm, "ComboBoxOutput")->setCurrentText(QStringLiteral("Tonara Microphone"));
        auto *button = Child<QPushButton>(AForm, "ButtonStart");
        QTest::mouseClick(button, Qt::LeftButton);
        return button;
    }

    // One second of a 300 Hz tone.
    static std::vector<int16_t> Tone()
    {
        std::vector<int16_t> tone(TPulseServer::Rate);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = int16_t(12000 * std::sin(2 * std::numbers::pi * 300 * double(i) / TPulseServer::Rate));
        return tone;
    }

    // Feeds ATone to the microphone again and again until a second has passed
    // to settle and ASeconds more are recorded; where those begin in the recording.
    size_t HearTone(const std::vector<int16_t> &ATone, int ASeconds)
    {
        const size_t from = FServer.Recorded().size() + TPulseServer::Rate;
        WaitUntil(
            [&] {
                if (!FServer.MicrophoneBusy())
                    FServer.FeedMicrophone(ATone);
                return FServer.Recorded().size() > from + size_t(ASeconds) * TPulseServer::Rate;
            },
            15000);
        return from;
    }

    TPulseServer FServer;
    QStringList FMessages;
};

TEST_F(LiveVoiceFormTest, StartsToTheVirtualMicrophoneShowsLevelsAndLatencyAndStops)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    auto *effects = Child<QComboBox>(form, "ComboBoxEffect");
    QStringList items;
    for (int i = 0; i < effects->count(); ++i)
        items << effects->itemText(i);
    EXPECT_FALSE(items.contains(QStringLiteral("Reverse")));
    EXPECT_TRUE(items.contains(QStringLiteral("Robot")));
    ASSERT_TRUE(items.contains(QStringLiteral("Custom")));
    EXPECT_GT(Child<QComboBox>(form, "ComboBoxInput")->count(), 0);

    // The sliders, their factors and Reset show for the Custom effect only.
    const char *customRows[] = {"TrackBarRate", "LabelRateFactor", "TrackBarTempo", "LabelTempoFactor", "ButtonReset"};
    for (const char *name : customRows)
        ASSERT_NE(Child<QWidget>(form, name), nullptr) << name;
    effects->setCurrentText(QStringLiteral("Robot"));
    for (const char *name : customRows)
        EXPECT_FALSE(Child<QWidget>(form, name)->isVisible()) << name;
    effects->setCurrentText(QStringLiteral("Custom"));
    for (const char *name : customRows)
        EXPECT_TRUE(Child<QWidget>(form, name)->isVisible()) << name;

    QPushButton *button = StartToTheMicrophone(form);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(MicrophoneExists());

    // A switch while live keeps it live.
    Child<QSlider>(form, "TrackBarRate")->setValue(15);
    effects->setCurrentText(QStringLiteral("Child"));
    const std::vector<int16_t> tone = Tone();
    // Fed again whenever it has been delivered: the meters are read while the tone sounds.
    const auto keepFeeding = [&] {
        if (!FServer.MicrophoneBusy())
            FServer.FeedMicrophone(tone);
    };
    keepFeeding();
    auto *latency = Child<QLabel>(form, "LabelLatency");
    const QRegularExpression measured(QStringLiteral("^Latency: \\d+ ms$"));
    EXPECT_TRUE(WaitUntil([&] { return measured.match(latency->text()).hasMatch(); }, 10000))
        << latency->text().toStdString();
    auto *dropouts = Child<QLabel>(form, "LabelDropouts");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Dropouts: \\d+$")).match(dropouts->text()).hasMatch())
        << dropouts->text().toStdString();
    auto *input = Child<QProgressBar>(form, "ProgressBarInput");
    auto *output = Child<QProgressBar>(form, "ProgressBarOutput");
    EXPECT_TRUE(WaitUntil(
        [&] {
            keepFeeding();
            return input->value() >= 25 && output->value() > 0;
        },
        20000))
        << input->value() << " " << output->value();
    EXPECT_TRUE(form.IsLive());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(form.IsLive());
    EXPECT_EQ(button->text(), QStringLiteral("Start"));
    EXPECT_EQ(latency->text(), QStringLiteral("Latency: -")) << "nothing is measured once stopped";
    EXPECT_EQ(dropouts->text(), QStringLiteral("Dropouts: -"));
    EXPECT_TRUE(MicrophoneExists()) << "it stays while the window is open";
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

// A call recording "Tonara Microphone" goes on recording it across Stop and
// Start and hears silence between, never the real microphone the server would
// move it to if the device went; closing the window removes it.
TEST_F(LiveVoiceFormTest, ACallRecordingTheMicrophoneHearsSilenceWhileStopped)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QPushButton *button = StartToTheMicrophone(form);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(FServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName)));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(form.IsLive());
    const size_t stoppedAt = FServer.Recorded().size();

    // The real microphone speaks; only a recording moved onto it hears that.
    const std::vector<int16_t> tone = Tone();
    FServer.FeedMicrophone(tone);
    QTest::qWait(1500);
    std::vector<int16_t> heard = FServer.Recorded();
    ASSERT_GT(heard.size(), stoppedAt + TPulseServer::Rate) << "the recording went on";
    EXPECT_LT(SoundAnalysis::Rms(heard, stoppedAt, heard.size()), 300) << "the call heard the real microphone";

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    const size_t restartedAt = FServer.Recorded().size();
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (!FServer.MicrophoneBusy())
                FServer.FeedMicrophone(tone);
            heard = FServer.Recorded();
            return SoundAnalysis::FirstLoudSample(std::vector<int16_t>(heard.begin() + restartedAt, heard.end()))
                .has_value();
        },
        10000))
        << "the same recording hears live voice again";
    form.close();
    FServer.StopRecording();
    EXPECT_FALSE(MicrophoneExists());
}

// The volume is heard at once while live: half the slider, half the loudness.
TEST_F(LiveVoiceFormTest, TheVolumeIsHeardAtOnce)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    Child<QComboBox>(form, "ComboBoxEffect")->setCurrentText(QStringLiteral("Child"));
    auto *volume = Child<QSlider>(form, "TrackBarVolume");
    volume->setValue(100);
    StartToTheMicrophone(form);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(FServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName)));
    const std::vector<int16_t> tone = Tone();
    // The loudness heard over 2 s of steady tone, after 1 s to settle.
    const auto heardLoudness = [&] {
        const size_t from = HearTone(tone, 2);
        return SoundAnalysis::Rms(FServer.Recorded(), from, from + 2 * TPulseServer::Rate);
    };
    heardLoudness(); // the pitch shifter's start is quieter
    const double full = heardLoudness();
    ASSERT_GT(full, 1000);
    volume->setValue(50);
    EXPECT_EQ(Child<QLabel>(form, "LabelVolumeValue")->text(), QStringLiteral("50%"));
    const double half = heardLoudness();
    EXPECT_NEAR(half / full, 0.5, 0.1) << full << " " << half;
    FServer.StopRecording();
}

// Off by default; checked, the speakers hear what "Tonara Microphone" gets.
TEST_F(LiveVoiceFormTest, AlsoPlayToSpeakersLetsOneHearOneself)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    auto *alsoSpeakers = Child<QCheckBox>(form, "CheckBoxAlsoSpeakers");
    EXPECT_FALSE(alsoSpeakers->isChecked());
    alsoSpeakers->setChecked(true);
    StartToTheMicrophone(form);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(alsoSpeakers->isEnabled());
    ASSERT_TRUE(FServer.StartRecording());
    const std::vector<int16_t> tone = Tone();
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (!FServer.MicrophoneBusy())
                FServer.FeedMicrophone(tone);
            return SoundAnalysis::FirstLoudSample(FServer.Recorded()).has_value();
        },
        10000))
        << "the speakers heard nothing";
    FServer.StopRecording();
}

TEST_F(LiveVoiceFormTest, ClosingTheWindowEndsLiveVoice)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    StartToTheMicrophone(form);
    ASSERT_TRUE(MicrophoneExists());
    form.close();
    EXPECT_FALSE(form.IsLive());
    EXPECT_FALSE(MicrophoneExists());
}

// A first opening chooses an effect that sounds from a mono microphone; later
// openings come back with the choices of the last one.
TEST_F(LiveVoiceFormTest, OpensWithAnAudibleEffectThenWithTheLastChoices)
{
    QSettings(QStringLiteral("Quillaby"), QStringLiteral("Tonara")).clear();
    {
        TLiveVoiceForm form(nullptr);
        EXPECT_EQ(Child<QComboBox>(form, "ComboBoxEffect")->currentText(), QStringLiteral("Robot"));
        EXPECT_EQ(Child<QComboBox>(form, "ComboBoxOutput")->currentIndex(), 0);
        Child<QComboBox>(form, "ComboBoxEffect")->setCurrentText(QStringLiteral("Custom"));
        Child<QSlider>(form, "TrackBarRate")->setValue(15);
        Child<QSlider>(form, "TrackBarTempo")->setValue(3);
        Child<QComboBox>(form, "ComboBoxOutput")->setCurrentText(QStringLiteral("Tonara Microphone"));
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        form.close();
    }
    TLiveVoiceForm form(nullptr);
    EXPECT_EQ(Child<QComboBox>(form, "ComboBoxEffect")->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(Child<QSlider>(form, "TrackBarRate")->value(), 15);
    EXPECT_EQ(Child<QSlider>(form, "TrackBarTempo")->value(), 3);
    EXPECT_EQ(Child<QLabel>(form, "LabelTempoFactor")->text(), QStringLiteral("×1.5"));
    EXPECT_EQ(Child<QComboBox>(form, "ComboBoxOutput")->currentText(), QStringLiteral("Tonara Microphone"));
    EXPECT_EQ(Child<QComboBox>(form, "ComboBoxInput")->currentData().toString(), TPulseServer::MicrophoneName());
}

// A start keeps its choices even when the window is never closed (the program ends).
TEST_F(LiveVoiceFormTest, AStartKeepsItsChoices)
{
    QSettings(QStringLiteral("Quillaby"), QStringLiteral("Tonara")).clear();
    {
        TLiveVoiceForm form(nullptr);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        Child<QComboBox>(form, "ComboBoxEffect")->setCurrentText(QStringLiteral("Child"));
        QTest::mouseClick(Child<QPushButton>(form, "ButtonStart"), Qt::LeftButton);
        ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
        QTest::mouseClick(Child<QPushButton>(form, "ButtonStart"), Qt::LeftButton);
    }
    TLiveVoiceForm form(nullptr);
    EXPECT_EQ(Child<QComboBox>(form, "ComboBoxEffect")->currentText(), QStringLiteral("Child"));
}

// Opening the window clears what a killed Tonara left, not what a running one holds.
TEST_F(LiveVoiceFormTest, OpeningRemovesAKilledTonarasMicrophoneOnly)
{
    const auto startLive = [](QProcess &ATonara) {
        ATonara.start(QStringLiteral(TONARA_EXECUTABLE),
                      {QStringLiteral("--live"), QStringLiteral("--effect"), QStringLiteral("Robot"),
                       QStringLiteral("--to"), QStringLiteral("mic")});
        return ATonara.waitForReadyRead(20000) && ATonara.readAllStandardOutput().startsWith("Live: ");
    };
    QProcess running;
    ASSERT_TRUE(startLive(running));
    {
        const TLiveVoiceForm form(nullptr);
        EXPECT_TRUE(MicrophoneExists()) << "a running Tonara's microphone was taken away";
    }
    running.kill();
    running.waitForFinished();
    ASSERT_TRUE(MicrophoneExists());
    const TLiveVoiceForm form(nullptr);
    EXPECT_FALSE(MicrophoneExists());
}

// Someone removes "Tonara Microphone" while live: a box says so and Start starts again.
TEST_F(LiveVoiceFormTest, TheMicrophoneRemovedWhileLiveStopsWithABox)
{
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QPushButton *button = StartToTheMicrophone(form);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    QByteArray sinks;
    FServer.Pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sinks")}, &sinks);
    QString feedModule;
    for (const auto &sink : QJsonDocument::fromJson(sinks).array())
        if (sink.toObject().value(QLatin1String("name")).toString() == QLatin1String(TVirtualMicrophone::SinkName))
            feedModule = QString::number(sink.toObject().value(QLatin1String("owner_module")).toInteger());
    ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"), feedModule}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !FMessages.isEmpty(); }, 5000));
    EXPECT_EQ(FMessages.first(), QStringLiteral("The output \"Tonara Microphone\" was removed: live voice stopped."));
    EXPECT_FALSE(form.IsLive());
    EXPECT_EQ(button->text(), QStringLiteral("Start"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(MicrophoneExists());
}

// A microphone plugged in while the window is open is offered at once, and
// goes from the list when unplugged; the one chosen stays chosen meanwhile.
TEST_F(LiveVoiceFormTest, TheInputListFollowsDevicesPluggedAndUnplugged)
{
    TLiveVoiceForm form(nullptr);
    auto *inputs = Child<QComboBox>(form, "ComboBoxInput");
    ASSERT_EQ(inputs->currentData().toString(), TPulseServer::MicrophoneName());
    QByteArray module;
    ASSERT_EQ(FServer.Pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                             QStringLiteral("source_name=usb_mic")},
                            &module),
              0);
    EXPECT_TRUE(WaitUntil([&] { return inputs->findData(QStringLiteral("usb_mic")) >= 0; }, 2000));
    EXPECT_EQ(inputs->currentData().toString(), TPulseServer::MicrophoneName());
    ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"), QString::fromUtf8(module.trimmed())}), 0);
    EXPECT_TRUE(WaitUntil([&] { return inputs->findData(QStringLiteral("usb_mic")) < 0; }, 2000));
    EXPECT_EQ(inputs->count(), 1);
}

// Saved voices follow the live effects; one chosen is heard with its pitch, and
// another chosen while live is heard at once, its stages with it.
TEST_F(LiveVoiceFormTest, SavedVoicesAreOfferedAfterTheEffectsAndHeardLive)
{
    QTemporaryDir data;
    const TScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    const TVoiceStore store;
    store.Save(QStringLiteral("Octave down"), {{-12, TFormant::Keep, TDenoise::Off, 0}, {}});
    store.Save(QStringLiteral("Octave up"), {{12, TFormant::Keep, TDenoise::Off, 0}, {}});
    TLiveVoiceForm form(nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    auto *effects = Child<QComboBox>(form, "ComboBoxEffect");
    ASSERT_GE(effects->count(), 2);
    EXPECT_EQ(effects->itemText(effects->count() - 2), QStringLiteral("Octave down"));
    EXPECT_EQ(effects->itemText(effects->count() - 1), QStringLiteral("Octave up"));
    effects->setCurrentText(QStringLiteral("Octave up"));
    StartToTheMicrophone(form);
    ASSERT_TRUE(form.IsLive()) << FMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(FServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName)));
    const std::vector<int16_t> tone = Tone();
    // The pitch heard over a second of steady tone, after a second to settle.
    const auto heardHz = [&] {
        const size_t from = HearTone(tone, 1);
        return SoundAnalysis::DominantFrequency(FServer.Recorded(), from, from + TPulseServer::Rate);
    };
    EXPECT_NEAR(heardHz(), 600, 15);
    effects->setCurrentText(QStringLiteral("Octave down"));
    EXPECT_NEAR(heardHz(), 150, 15);
    FServer.StopRecording();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}
