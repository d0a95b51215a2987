#include "audio/LiveSession.h"
#include "audio/PulseClient.h"
#include "audio/SoundClip.h"
#include "audio/SoundServerError.h"
#include "audio/VirtualMicrophone.h"
#include "effects/EffectChoice.h"
#include "platform/ProcessStartTime.h"
#include "support/AudioFiles.h"
#include "support/CaseName.h"
#include "support/PulseServerFixture.h"
#include "support/ScopedEnv.h"
#include "support/SoundAnalysis.h"
#include "support/TestFolder.h"
#include "support/UnansweringSoundServer.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <numbers>

namespace {

constexpr int Rate = TPulseServer::Rate;

// tonara's arguments for live voice with AEffect, to "Tonara Microphone" or the speakers.
QStringList LiveArguments(const QString &AEffect, bool AToMicrophone)
{
    QStringList arguments = {QStringLiteral("--live"), QStringLiteral("--effect"), AEffect};
    if (AToMicrophone)
        arguments << QStringLiteral("--to") << QStringLiteral("mic");
    return arguments;
}

std::vector<int16_t> Tone(double AHz, double ASeconds)
{
    std::vector<int16_t> samples(size_t(ASeconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(12000 * std::sin(2 * std::numbers::pi * AHz * double(i) / Rate));
    return samples;
}

// The longest stretch, in samples, of 5 ms windows without sound within [ABegin, AEnd).
size_t LongestQuiet(const std::vector<int16_t> &ASamples, size_t ABegin, size_t AEnd)
{
    constexpr size_t Window = Rate / 200;
    size_t longest = 0, current = 0;
    for (size_t at = ABegin; at + Window <= AEnd; at += Window) {
        current = SoundAnalysis::Rms(ASamples, at, at + Window) < 300 ? current + Window : 0;
        longest = std::max(longest, current);
    }
    return longest;
}

} // namespace

// Live voice against a private sound server: its fed microphone is the input,
// its null sink the speakers.
class LiveVoice : public TPulseServerFixture
{
protected:
    // The server's source or sink of that name, or an empty object.
    QJsonObject Device(const char *AWhat, const char *AName) const
    {
        QByteArray out;
        FServer.Pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QLatin1String(AWhat)}, &out);
        for (const auto &item : QJsonDocument::fromJson(out).array())
            if (item.toObject().value(QLatin1String("name")).toString() == QLatin1String(AName))
                return item.toObject();
        return {};
    }

    bool MicrophoneExists() const { return !Device("sources", TVirtualMicrophone::SourceName).isEmpty(); }

    bool MicrophoneGone() const
    {
        return Device("sources", TVirtualMicrophone::SourceName).isEmpty()
               && Device("sinks", TVirtualMicrophone::SinkName).isEmpty();
    }

    static TLiveSettings Settings(const char *AEffect, bool AToMicrophone)
    {
        TLiveSettings settings;
        settings.Voice.Effect = TEffectChoice(QString::fromUtf8(AEffect));
        settings.ToMicrophone = AToMicrophone;
        return settings;
    }

    // Feeds ASamples once the chain listens and waits until they are delivered.
    void FeedAndWait(std::vector<int16_t> ASamples)
    {
        FServer.FeedMicrophone(std::move(ASamples));
        ASSERT_TRUE(WaitUntil([&] { return !FServer.MicrophoneBusy(); }, 30000));
        QTest::qWait(300);
    }

    void StartCommandLine(QProcess &ATonara, const QStringList &AArguments)
    {
        ATonara.start(QStringLiteral(TONARA_EXECUTABLE), AArguments);
        ASSERT_TRUE(ATonara.waitForStarted());
        ASSERT_TRUE(ATonara.waitForReadyRead(20000)) << ATonara.readAllStandardError().toStdString();
        ASSERT_TRUE(ATonara.readAllStandardOutput().startsWith("Live: "));
    }
};

// A stop keeps the virtual microphone, for a call recording it would be
// moved onto the real one; only closing the session removes it.
TEST_F(LiveVoice, TheVirtualMicrophoneStaysFromItsFirstStartUntilClosed)
{
    TLiveSession session;
    // To the speakers, no virtual microphone is made at all.
    session.Start(Settings("Robot", false));
    EXPECT_TRUE(MicrophoneGone());
    session.Start(Settings("Robot", true));
    const QJsonObject source = Device("sources", TVirtualMicrophone::SourceName);
    ASSERT_FALSE(source.isEmpty());
    EXPECT_EQ(source.value(QLatin1String("description")).toString(), QStringLiteral("Tonara Microphone"));
    session.Stop();
    EXPECT_EQ(Device("sources", TVirtualMicrophone::SourceName).value(QLatin1String("index")),
              source.value(QLatin1String("index")))
        << "the same device stays";
    session.Start(Settings("Robot", true));
    EXPECT_EQ(Device("sources", TVirtualMicrophone::SourceName).value(QLatin1String("index")),
              source.value(QLatin1String("index")));
    session.Close();
    EXPECT_TRUE(MicrophoneGone());
}

TEST_F(LiveVoice, ALeftoverOfAKilledTonaraGoesAtTheNextStartARunningOnesStays)
{
    QProcess other;
    StartCommandLine(other, LiveArguments(QStringLiteral("Robot"), true));
    ASSERT_TRUE(MicrophoneExists());

    // Two instances never fight over it: the second one is refused and takes nothing away.
    TLiveSession session;
    try {
        session.Start(Settings("Robot", true));
        FAIL() << "started beside another live Tonara";
    } catch (const ESoundServerError &error) {
        EXPECT_NE(std::string(error.what()).find("in use by another Tonara (process "), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(MicrophoneExists());

    other.kill();
    other.waitForFinished();
    ASSERT_TRUE(MicrophoneExists()) << "a killed Tonara cannot clean up";

    session.Start(Settings("Robot", true));
    const QJsonObject source = Device("sources", TVirtualMicrophone::SourceName);
    EXPECT_EQ(source.value(QLatin1String("properties")).toObject().value(QLatin1String("tonara.owner")).toString(),
              Platform::ProcessIdentity());
    session.Close();
    EXPECT_TRUE(MicrophoneGone());
}

TEST_F(LiveVoice, ADeviceOfThatNameWeDidNotMakeIsLeftAlone)
{
    ASSERT_EQ(FServer.Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=") + TVirtualMicrophone::SinkName}),
              0);
    TLiveSession session;
    EXPECT_THROW(session.Start(Settings("Robot", true)), ESoundServerError);
    EXPECT_FALSE(Device("sinks", TVirtualMicrophone::SinkName).isEmpty());
    EXPECT_FALSE(MicrophoneExists());
}

// Two started at once: one goes live, the other is refused and names the
// winner's process, whichever of them the server saw first.
TEST_F(LiveVoice, OfTwoSimultaneousStartsTheLoserNamesTheWinner)
{
    const QStringList arguments = LiveArguments(QStringLiteral("Robot"), true);
    QProcess first, second;
    first.start(QStringLiteral(TONARA_EXECUTABLE), arguments);
    second.start(QStringLiteral(TONARA_EXECUTABLE), arguments);
    ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
    QProcess *loser = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (QProcess *tonara : {&first, &second})
                if (tonara->state() == QProcess::NotRunning)
                    loser = tonara;
            return loser != nullptr;
        },
        20000));
    QProcess &winner = loser == &first ? second : first;
    EXPECT_EQ(loser->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(loser->readAllStandardError())
                    .contains(QStringLiteral("in use by another Tonara (process %1).").arg(winner.processId())));
    ASSERT_TRUE(WaitUntil([&] { return winner.canReadLine(); }, 20000)) << winner.readAllStandardError().toStdString();
    EXPECT_TRUE(winner.readAllStandardOutput().startsWith("Live: "));
    winner.terminate();
    EXPECT_TRUE(winner.waitForFinished(20000));
    EXPECT_TRUE(MicrophoneGone());
}

// A killed Tonara cannot clean up: the next start does, whichever output it
// plays to, so call programs do not keep offering a silent microphone.
TEST_F(LiveVoice, ALeftoverOfAKilledTonaraGoesWhenLiveVoiceToTheSpeakersStarts)
{
    QProcess killed;
    StartCommandLine(killed, LiveArguments(QStringLiteral("Robot"), true));
    ASSERT_TRUE(MicrophoneExists());
    killed.kill();
    killed.waitForFinished();
    ASSERT_TRUE(MicrophoneExists());

    QProcess next;
    StartCommandLine(next, LiveArguments(QStringLiteral("Robot"), false));
    EXPECT_TRUE(MicrophoneGone());
    next.terminate();
    EXPECT_TRUE(next.waitForFinished(20000));
}

// Someone unloads "Tonara Microphone" while live: the voice must not go on
// to the speakers, which the server would move it to; live voice stops.
TEST_F(LiveVoice, TheFeedSinkUnloadedEndsLiveVoiceWithAMessage)
{
    const QString message = QStringLiteral("The output \"Tonara Microphone\" was removed: live voice stopped.");
    const auto unloadFeed = [this] {
        const QJsonObject sink = Device("sinks", TVirtualMicrophone::SinkName);
        ASSERT_FALSE(sink.isEmpty());
        ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"),
                                 QString::number(sink.value(QLatin1String("owner_module")).toInteger())}),
                  0);
    };
    TLiveSession session;
    QSignalSpy stopped(&session, &TLiveSession::Stopped);
    session.Start(Settings("Robot", true));
    unloadFeed();
    ASSERT_TRUE(WaitUntil([&] { return !stopped.isEmpty(); }, 5000));
    EXPECT_EQ(stopped.first().first().toString(), message);
    EXPECT_FALSE(session.Running());
    EXPECT_TRUE(MicrophoneGone());

    QProcess tonara;
    StartCommandLine(tonara, LiveArguments(QStringLiteral("Robot"), true));
    unloadFeed();
    ASSERT_TRUE(tonara.waitForFinished(10000)) << "live voice went on without its output";
    EXPECT_EQ(tonara.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(tonara.readAllStandardError()).contains(message));
    EXPECT_TRUE(MicrophoneGone());
}

namespace {

// What the microphone hears and how to tell that the effect is on it.
struct TStopCase
{
    const char *Name;
    int Signal;
    QStringList Voice; // the options that choose the effect or voice; "@up" a voice file of an octave up
    std::vector<int16_t> (*Fed)();
    void (*Check)(const std::vector<int16_t> &AFed, const std::vector<int16_t> &AHeard, size_t AStart);
};

[[maybe_unused]] void PrintTo(const TStopCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

std::vector<int16_t> ToneOf300Hz()
{
    return Tone(300, 1.5);
}

std::vector<int16_t> Speech()
{
    TTestFolder folder;
    const QString path = folder.FilePath(QStringLiteral("speech.wav"));
    if (!SoundAnalysis::MakeSpeech(
            path, QStringLiteral("Robots talk like this. The quick brown fox jumps over the lazy dog.")))
        return {};
    return SoundAnalysis::DecodeMono(path);
}

void PitchedUpByHalf(const std::vector<int16_t> &, const std::vector<int16_t> &AHeard, size_t AStart)
{
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(AHeard, AStart + Rate / 5, AStart + Rate), 450, 8);
}

// The tones' voices shift their formants: kept formants hold a lone tone's
// energy where it was, leaving the shifted tone far quieter than the threshold
// at which the heard sound is taken to start.
void PitchedUpByOctave(const std::vector<int16_t> &, const std::vector<int16_t> &AHeard, size_t AStart)
{
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(AHeard, AStart + Rate / 5, AStart + Rate), 600, 8);
}

void PitchedDownOctaveThenUpByHalf(const std::vector<int16_t> &, const std::vector<int16_t> &AHeard, size_t AStart)
{
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(AHeard, AStart + Rate / 5, AStart + Rate), 225, 8);
}

// The robot effect zeroes every spectrum's phases in windows 128 samples apart,
// so whatever the voice's own pitch, it buzzes at 44100 / 128 Hz; a voice left
// dry, echoed, pitched or whispered has no more on those harmonics than between
// them. The same speech through the preset's graph by ffmpeg is the yardstick.
void SpokenByTheRobot(const std::vector<int16_t> &AFed, const std::vector<int16_t> &AHeard, size_t AStart)
{
    constexpr double Buzz = double(Rate) / 128;
    const std::vector<int16_t> offline =
        SoundAnalysis::Filtered(AFed, TEffectChoice(QStringLiteral("Robot")).FilterArguments());
    ASSERT_FALSE(offline.empty());
    const size_t spoken = SoundAnalysis::LastLoudSample(AFed) - *SoundAnalysis::FirstLoudSample(AFed);
    ASSERT_GT(SoundAnalysis::LastLoudSample(AHeard), AStart + spoken * 4 / 5)
        << "less than the whole speech came through";
    const double dry = SoundAnalysis::HarmonicRatio(AFed, Buzz);
    const double heard = SoundAnalysis::HarmonicRatio(AHeard, Buzz, AStart, AStart + spoken);
    EXPECT_GT(heard, SoundAnalysis::HarmonicRatio(offline, Buzz) / 4) << "dry " << dry;
    EXPECT_GT(heard, 8 * dry);
}

} // namespace

class LiveVoiceStopSignal : public LiveVoice, public ::testing::WithParamInterface<TStopCase>
{};

// What another program records from "Tonara Microphone" is the effect on the
// microphone; a stop signal removes the device.
TEST_P(LiveVoiceStopSignal, TheCommandLineFeedsTheMicrophoneUntilStopped)
{
    const std::vector<int16_t> fed = GetParam().Fed();
    ASSERT_FALSE(fed.empty());
    const TTestFolder folder;
    const QString up = folder.Write(QStringLiteral("up.voice"), "Tonara voice 1\npitch=12\nformant=shift\n");
    QProcess tonara;
    StartCommandLine(tonara, QStringList{QStringLiteral("--live"), QStringLiteral("--to"), QStringLiteral("mic")}
                                 + QStringList(GetParam().Voice).replaceInStrings(QStringLiteral("@up"), up));
    ASSERT_TRUE(FServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName)));
    FeedAndWait(fed);
    const std::vector<int16_t> heard = FServer.StopRecording();
    const auto start = SoundAnalysis::FirstLoudSample(heard);
    ASSERT_TRUE(start.has_value()) << "nothing reached the virtual microphone";
    GetParam().Check(fed, heard, *start);

    ::kill(pid_t(tonara.processId()), GetParam().Signal);
    ASSERT_TRUE(tonara.waitForFinished(20000));
    EXPECT_EQ(tonara.exitCode(), 128 + GetParam().Signal);
    EXPECT_TRUE(
        tonara.readAllStandardError().contains("a program recording \"Tonara Microphone\" now hears the default input"))
        << "a call is told it may now hear the real voice";
    EXPECT_TRUE(MicrophoneGone());
}

// --also-speakers: the speakers hear what "Tonara Microphone" gets.
TEST_F(LiveVoice, TheCommandLineAlsoPlaysToTheSpeakersWhenAsked)
{
    QProcess tonara;
    StartCommandLine(tonara, LiveArguments(QStringLiteral("Child"), true) << QStringLiteral("--also-speakers"));
    ASSERT_TRUE(FServer.StartRecording());
    FeedAndWait(Tone(300, 1));
    EXPECT_TRUE(SoundAnalysis::FirstLoudSample(FServer.StopRecording()).has_value()) << "the speakers heard nothing";
    tonara.terminate();
    EXPECT_TRUE(tonara.waitForFinished(20000));
    // The end tells how often the output ran dry.
    const QString said = QString::fromUtf8(tonara.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\bDropouts: \\d+\\n")).match(said).hasMatch()) << said.toStdString();
}

namespace {

// The 20 ms windows whose power lies mostly at AHz: from the first one's start
// to the last one's end.
std::pair<size_t, size_t> ToneStretch(const std::vector<int16_t> &AHeard, double AHz)
{
    constexpr size_t Window = Rate / 50;
    size_t first = AHeard.size(), end = 0;
    for (size_t at = 0; at + Window <= AHeard.size(); at += Window)
        if (SoundAnalysis::ToneShare(AHeard, AHz, at, at + Window) > 0.5) {
            first = std::min(first, at);
            end = at + Window;
        }
    return {first, end};
}

} // namespace

// --mix: what a call records from "Tonara Microphone" is the robot voice with
// the tone over it, and the voice goes on without a gap where the tone starts
// and ends. A quiet hum under the speech keeps the voice from ever falling
// silent by itself, so that a gap is the chain's.
TEST_F(LiveVoice, TheCommandLineMixesASoundOverTheVoice)
{
    constexpr double ToneSeconds = 1.2;
    const TTestFolder folder;
    const QString tone = folder.FilePath(QStringLiteral("tone440.wav"));
    // Six seconds of silence first: the voice is heard before the tone comes.
    ASSERT_EQ(
        RunFfmpeg({QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:duration=%1,volume=4,adelay=6000:all=1").arg(ToneSeconds), tone})
            .ExitCode,
        0);
    const std::vector<int16_t> speech = Speech();
    ASSERT_FALSE(speech.empty());
    std::vector<int16_t> fed = speech;
    for (int again = 0; again < 2; ++again)
        fed.insert(fed.end(), speech.begin(), speech.end());
    const std::vector<int16_t> hum = Tone(200, double(fed.size()) / Rate);
    for (size_t i = 0; i < fed.size(); ++i)
        fed[i] = int16_t(std::clamp(fed[i] + hum[i] / 2, -32768, 32767));

    QProcess tonara;
    StartCommandLine(tonara, LiveArguments(QStringLiteral("Robot"), true) << QStringLiteral("--mix") << tone);
    // The voice goes in at once; the recording takes its time to start.
    FServer.FeedMicrophone(fed);
    ASSERT_TRUE(FServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName)));
    ASSERT_TRUE(WaitUntil([&] { return !FServer.MicrophoneBusy(); }, 60000));
    QTest::qWait(300);
    const std::vector<int16_t> heard = FServer.StopRecording();
    tonara.terminate();
    EXPECT_TRUE(tonara.waitForFinished(20000));

    const auto [toneBegin, toneEnd] = ToneStretch(heard, 440);
    ASSERT_LT(toneBegin, toneEnd) << "the tone was not heard";
    EXPECT_NEAR(double(toneEnd - toneBegin) / Rate, ToneSeconds, 0.1);
    constexpr double Buzz = double(Rate) / 128;
    const double dry = SoundAnalysis::HarmonicRatio(fed, Buzz);
    const size_t voiceBegin = *SoundAnalysis::FirstLoudSample(heard, 300);
    ASSERT_LT(voiceBegin + Rate / 2, toneBegin) << "the voice came after the tone";
    ASSERT_GT(heard.size(), toneEnd + Rate) << "the voice ended with the tone";
    // The robot voice before, under and after the tone; a notch takes the
    // tone out, and leaves the robot's buzz, which is on other frequencies.
    const QString notch = QStringLiteral("bandreject=f=440:width_type=h:width=30");
    const std::vector<int16_t> notched =
        SoundAnalysis::Filtered(heard, {QStringLiteral("-af"), QStringList(4, notch).join(QLatin1Char(','))});
    ASSERT_EQ(notched.size(), heard.size());
    EXPECT_GT(SoundAnalysis::HarmonicRatio(notched, Buzz, voiceBegin, toneBegin), 8 * dry);
    EXPECT_GT(SoundAnalysis::HarmonicRatio(notched, Buzz, toneBegin, toneEnd), 8 * dry);
    EXPECT_GT(SoundAnalysis::HarmonicRatio(notched, Buzz, toneEnd, toneEnd + Rate), 8 * dry);
    EXPECT_LT(LongestQuiet(heard, toneBegin - Rate / 2, toneEnd + Rate / 2), size_t(Rate / 50));
}

namespace {

// What the speakers get beside "Tonara Microphone".
struct TSpeakersCase
{
    const char *Name;
    bool AlsoToSpeakers;
    bool SoundsToSpeakers;
    bool VoiceHeard;
    bool SoundHeard;
};

[[maybe_unused]] void PrintTo(const TSpeakersCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

} // namespace

class LiveVoiceSpeakers : public LiveVoice, public ::testing::WithParamInterface<TSpeakersCase>
{};

// The voice is on the speakers only when the whole output is mirrored there;
// a sound whenever either setting asks for it, and then once, at its own level.
TEST_P(LiveVoiceSpeakers, HearWhatTheSettingsAskFor)
{
    constexpr int SoundAmplitude = 8000;
    TLiveSession session;
    TLiveSettings settings = Settings("Child", true);
    settings.AlsoToSpeakers = GetParam().AlsoToSpeakers;
    settings.SoundsToSpeakers = GetParam().SoundsToSpeakers;
    session.Start(settings);
    ASSERT_TRUE(FServer.StartRecording());
    // A 300 Hz voice, which the child effect raises to 450 Hz, and a 1 kHz sound over it.
    FServer.FeedMicrophone(Tone(300, 2.5));
    QTest::qWait(1000);
    session.Voice().Sounds().Play(
        TSoundClip::Of(QStringLiteral("tone"), TPcmFormat{}, SoundAnalysis::Sine(1000, 0.6, SoundAmplitude, 2)), 100);
    ASSERT_TRUE(WaitUntil([&] { return !FServer.MicrophoneBusy(); }, 30000));
    QTest::qWait(300);
    const std::vector<int16_t> heard = FServer.StopRecording();
    session.Close();

    if (GetParam().VoiceHeard)
        EXPECT_GT(SoundAnalysis::LoudestAt(heard, 450), 1000);
    else
        EXPECT_LT(SoundAnalysis::LoudestAt(heard, 450), 200);
    if (GetParam().SoundHeard)
        EXPECT_NEAR(SoundAnalysis::LoudestAt(heard, 1000), SoundAmplitude, SoundAmplitude / 8);
    else
        EXPECT_LT(SoundAnalysis::LoudestAt(heard, 1000), 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveVoiceSpeakers,
                         ::testing::Values(TSpeakersCase{"Neither", false, false, false, false},
                                           TSpeakersCase{"SoundsOnly", false, true, false, true},
                                           TSpeakersCase{"Mirrored", true, false, true, true},
                                           TSpeakersCase{"MirroredWithSounds", true, true, true, true}),
                         CaseName<TSpeakersCase>);

// A server frozen mid-run (SIGSTOP) must not hold up Ctrl+C beyond one
// bounded wait; once it runs again the microphone is gone, or goes at the
// next start, as a killed Tonara's does.
TEST_F(LiveVoice, CtrlCWithAStalledServerEndsAtOnceAndLeavesNoMicrophone)
{
    QProcess tonara;
    StartCommandLine(tonara, LiveArguments(QStringLiteral("Robot"), true));
    ASSERT_TRUE(MicrophoneExists());
    FServer.Stall();
    QTest::qWait(2000);
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(tonara.processId()), SIGINT);
    const bool ended = tonara.waitForFinished(30000);
    const qint64 tookMs = stopping.elapsed();
    FServer.Resume();
    ASSERT_TRUE(ended);
    EXPECT_EQ(tonara.exitCode(), 130) << tonara.readAllStandardError().toStdString();
    EXPECT_LT(tookMs, 2000) << "a stop waited for the stalled server";
    // The removal was sent before the exit: the server carries it out when it runs again.
    EXPECT_TRUE(WaitUntil([&] { return MicrophoneGone(); }, 5000));
    // Had it not, the next start removes what a Tonara that is gone left.
    TVirtualMicrophone::RemoveLeftovers();
    EXPECT_TRUE(MicrophoneGone());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LiveVoiceStopSignal,
    ::testing::Values(
        TStopCase{"SIGINT", SIGINT, {"--effect", "Child"}, ToneOf300Hz, PitchedUpByHalf},
        TStopCase{"SIGTERM", SIGTERM, {"--effect", "Child"}, ToneOf300Hz, PitchedUpByHalf},
        TStopCase{"RobotSpeechSIGINT", SIGINT, {"--effect", "Robot"}, Speech, SpokenByTheRobot},
        TStopCase{
            "PitchUpOctaveSIGINT", SIGINT, {"--pitch", "12", "--formant", "shift"}, ToneOf300Hz, PitchedUpByOctave},
        TStopCase{"VoiceFileSIGTERM", SIGTERM, {"--voice", "@up"}, ToneOf300Hz, PitchedUpByOctave},
        TStopCase{"VoiceAroundChildSIGTERM",
                  SIGTERM,
                  {"--pitch", "-12", "--formant", "shift", "--denoise", "light", "--effect", "child"},
                  ToneOf300Hz,
                  PitchedDownOctaveThenUpByHalf}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(LiveVoice, SwitchingTheEffectKeepsTheSoundGoing)
{
    TLiveSession session;
    session.Start(Settings("Echo (Indoor)", false));
    ASSERT_TRUE(FServer.StartRecording());
    ASSERT_TRUE(WaitUntil([&] { return FServer.RecordingStartMs().has_value(); }, 10000));
    FServer.FeedMicrophone(Tone(300, 3));
    ASSERT_TRUE(WaitUntil([&] { return SoundAnalysis::FirstLoudSample(FServer.Recorded()).has_value(); }, 10000));
    QTest::qWait(800);
    const long long blocks = session.Voice().Blocks();
    const size_t switchedAt = FServer.Recorded().size();
    session.SetEffect(TEffectChoice(QStringLiteral("Child")));
    ASSERT_TRUE(WaitUntil([&] { return !FServer.MicrophoneBusy(); }, 30000));
    const std::vector<int16_t> heard = FServer.StopRecording();
    EXPECT_GT(session.Voice().Blocks(), blocks);

    const size_t start = *SoundAnalysis::FirstLoudSample(heard);
    const size_t end = SoundAnalysis::LastLoudSample(heard);
    ASSERT_GT(end, switchedAt + Rate / 2) << "the sound stopped at the switch";
    EXPECT_LT(SoundAnalysis::LongestQuiet(heard, start, end), size_t(Rate / 10));
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, start + Rate / 10, switchedAt - Rate / 10), 300, 8);
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, switchedAt + Rate / 5, end - Rate / 10), 450, 8);
}

// An input that stops giving sound leaves the output dry: the sound server
// reports it, and live voice counts it, also once stopped.
TEST_F(LiveVoice, AnOutputRunningDryIsCountedAsADropout)
{
    TLiveSession session;
    session.Start(Settings("Robot", false));
    ASSERT_TRUE(WaitUntil([&] { return session.Voice().Blocks() > 50; }, 10000));
    const int before = session.Voice().Dropouts();
    ASSERT_EQ(FServer.Pactl({QStringLiteral("suspend-source"), TPulseServer::MicrophoneName(), QStringLiteral("1")}), 0);
    EXPECT_TRUE(WaitUntil([&] { return session.Voice().Dropouts() > before; }, 5000));
    ASSERT_EQ(FServer.Pactl({QStringLiteral("suspend-source"), TPulseServer::MicrophoneName(), QStringLiteral("0")}), 0);
    session.Stop();
    EXPECT_GT(session.Voice().Dropouts(), before);
}

TEST_F(LiveVoice, AnUnpluggedInputOrAVanishedServerStopsWithAMessage)
{
    QByteArray module;
    ASSERT_EQ(FServer.Pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                             QStringLiteral("source_name=usb_mic")},
                            &module),
              0);
    TLiveSession session;
    QSignalSpy stopped(&session, &TLiveSession::Stopped);
    TLiveSettings settings = Settings("Robot", true);
    settings.Input = QStringLiteral("usb_mic");
    session.Start(settings);
    ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"), QString::fromUtf8(module.trimmed())}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !stopped.isEmpty(); }, 10000));
    EXPECT_EQ(stopped.first().first().toString(),
              QStringLiteral("The input device \"usb_mic\" is gone: live voice stopped."));
    EXPECT_FALSE(session.Running());
    EXPECT_TRUE(MicrophoneExists()) << "kept, silent, until the session closes";

    session.Start(Settings("Robot", false));
    FServer.Kill();
    ASSERT_TRUE(WaitUntil([&] { return stopped.size() == 2; }, 10000));
    EXPECT_FALSE(session.Running());
}

TEST(LiveVoiceWithoutServer, SaysSoAndChangesNothing)
{
    TTestFolder folder;
    const TScopedEnv server("PULSE_SERVER", "unix:" + folder.FilePath(QStringLiteral("none")).toUtf8());
    for (const bool toMicrophone : {false, true}) {
        TLiveSession session;
        TLiveSettings settings;
        settings.Voice.Effect = TEffectChoice(QStringLiteral("Robot"));
        settings.ToMicrophone = toMicrophone;
        try {
            session.Start(settings);
            FAIL() << "started without a server";
        } catch (const ESoundServerError &error) {
            EXPECT_STREQ(error.what(), "No sound server is running: Tonara needs PulseAudio or PipeWire for sound.");
        }
        EXPECT_FALSE(session.Running());
    }

    QProcess tonara;
    tonara.start(QStringLiteral(TONARA_EXECUTABLE),
                 {QStringLiteral("--live"), QStringLiteral("--effect"), QStringLiteral("robot")});
    ASSERT_TRUE(tonara.waitForFinished(20000));
    EXPECT_EQ(tonara.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tonara.exitCode(), 1);
    EXPECT_TRUE(tonara.readAllStandardError().contains("No sound server is running"));
}

// A server that takes the connection and never answers: one bounded wait, then
// the message, also with a leftover microphone to look for first.
TEST(LiveVoiceWithoutServer, AServerThatNeverAnswersCostsOneWait)
{
    const TUnansweringSoundServer server(true);
    ASSERT_TRUE(server.Listening());
    QElapsedTimer clock;
    clock.start();
    QProcess tonara;
    tonara.start(QStringLiteral(TONARA_EXECUTABLE), LiveArguments(QStringLiteral("robot"), true));
    ASSERT_TRUE(tonara.waitForFinished(30000));
    EXPECT_EQ(tonara.exitCode(), 1);
    EXPECT_TRUE(tonara.readAllStandardError().contains("The sound server does not answer."));
    EXPECT_LT(clock.elapsed(), TPulseClient::AnswerTimeoutMs + 3000);
}
