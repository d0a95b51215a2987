// The soundboard in live voice: the delay from Play() to the sound's first
// sample on "Tonara Microphone", and the voice's dropouts over a run with and
// without sounds over it. Against a private PulseAudio server.
//
//   bench_soundboard [--plays N (default 30)] [--seconds S (default 60)] [--effect NAME (default Robot)]
//
// Live voice runs in-process (the window's way: a TLiveSession to the virtual
// microphone), so Play() is called where the window calls it and its moment
// is known exactly; parec records "Tonara Microphone".

#include "audio/LiveSession.h"
#include "audio/SoundClip.h"
#include "audio/VirtualMicrophone.h"
#include "support/PulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/WaitFor.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int Rate = TPulseServer::Rate;
constexpr int SoundAmplitude = 16000;
// A sound counts as heard from its first sample of half its height.
constexpr int HeardAt = SoundAmplitude / 2;

std::shared_ptr<const TSoundClip> Beep(double ASeconds)
{
    return TSoundClip::Of(QStringLiteral("beep"), TPcmFormat{}, SoundAnalysis::Sine(1000, ASeconds, SoundAmplitude, 2));
}

double Quantile(std::vector<double> AValues, double AQ)
{
    if (AValues.empty())
        return NAN;
    std::sort(AValues.begin(), AValues.end());
    return AValues[size_t(AQ * double(AValues.size() - 1))];
}

// Sounds played onto silence at irregular moments; each one's delay from
// Play() to its first sample heard.
void StartDelays(TPulseServer &AServer, TLiveSession &ASession, int APlays)
{
    if (!AServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName))) {
        std::fprintf(stderr, "nothing recorded from the virtual microphone\n");
        return;
    }
    QTest::qWait(1000);
    std::mt19937 random(7);
    std::vector<int64_t> playedMs;
    std::vector<double> latencies;
    const auto beep = Beep(0.1);
    for (int i = 0; i < APlays; ++i) {
        QTest::qWait(int(300 + random() % 400));
        latencies.push_back(ASession.Voice().LatencyMs());
        playedMs.push_back(TPulseServer::NowMs());
        ASession.Voice().Sounds().Play(beep, 100);
    }
    QTest::qWait(1000);
    const std::vector<int16_t> heard = AServer.StopRecording();
    const int64_t recordingStartMs = AServer.RecordingStartMs().value_or(0);
    std::vector<double> delays;
    size_t missed = 0;
    for (const int64_t played : playedMs) {
        const auto expected = size_t(std::max<int64_t>(0, played - recordingStartMs) * Rate / 1000);
        const auto first = std::find_if(heard.begin() + long(std::min(expected, heard.size())),
                                        heard.begin() + long(std::min(expected + Rate / 4, heard.size())),
                                        [](int16_t ASample) { return std::abs(int(ASample)) >= HeardAt; });
        if (first == heard.end() || size_t(first - heard.begin()) >= expected + Rate / 4)
            ++missed;
        else
            delays.push_back(double(size_t(first - heard.begin()) - expected) * 1000 / Rate);
    }
    std::printf("Play() to the first sample on \"Tonara Microphone\", %d sounds: median %.1f ms, 90th percentile "
                "%.1f ms, max %.1f ms; missed %zu\n",
                APlays, Quantile(delays, 0.5), Quantile(delays, 0.9), Quantile(delays, 1), missed);
    std::printf("live voice's own latency figure meanwhile (recording + effect + playback queue): median %.0f ms\n",
                Quantile(latencies, 0.5));
    std::fflush(stdout);
}

// Quiet stretches of 20 ms or more (5 ms windows far below the voice) while
// the voice ran, and the longest one, in ms.
std::pair<size_t, double> Gaps(const std::vector<int16_t> &AHeard)
{
    constexpr size_t Window = Rate / 200;
    const auto first = SoundAnalysis::FirstLoudSample(AHeard, 300);
    if (!first)
        return {0, NAN};
    const size_t last = SoundAnalysis::LastLoudSample(AHeard, 300);
    size_t gaps = 0, quiet = 0, longest = 0;
    for (size_t at = *first; at + Window <= last; at += Window) {
        if (SoundAnalysis::Rms(AHeard, at, at + Window) < 100) {
            quiet += Window;
            continue;
        }
        if (quiet * 1000 >= size_t(Rate) * 20)
            ++gaps;
        longest = std::max(longest, quiet);
        quiet = 0;
    }
    return {gaps, double(longest) * 1000 / Rate};
}

// A steady voice for ASeconds, sounds over it every 400 to 800 ms when asked.
void DropoutPass(TPulseServer &AServer, TLiveSession &ASession, double ASeconds, bool AWithSounds)
{
    if (!AServer.StartRecording(QLatin1String(TVirtualMicrophone::SourceName))) {
        std::fprintf(stderr, "nothing recorded from the virtual microphone\n");
        return;
    }
    AServer.FeedMicrophone(SoundAnalysis::Sine(300, ASeconds, 3000));
    const long long blocksBefore = ASession.Voice().Blocks();
    std::mt19937 random(11);
    const auto beep = Beep(0.3);
    int played = 0;
    while (AServer.MicrophoneBusy()) {
        QTest::qWait(int(400 + random() % 400));
        // None after the voice: the quiet before it would count as a gap.
        if (AWithSounds && AServer.MicrophoneBusy()) {
            ASession.Voice().Sounds().Play(beep, 50);
            ++played;
        }
    }
    QTest::qWait(500);
    const long long blocks = ASession.Voice().Blocks() - blocksBefore;
    const auto [gaps, longestMs] = Gaps(AServer.StopRecording());
    std::printf("%-14s %.0f s, %4d sounds: gaps of 20 ms or more %zu, longest quiet %.1f ms, blocks %lld\n",
                AWithSounds ? "with sounds" : "voice alone", ASeconds, played, gaps, longestMs, blocks);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const auto option = [&](const char *AName, const QString &ADefault) {
        const int at = int(arguments.indexOf(QLatin1String(AName)));
        return at >= 0 ? arguments.value(at + 1) : ADefault;
    };
    TPulseServer server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "no private sound server: %s\n", qPrintable(server.Error()));
        return 1;
    }
    TLiveSession session;
    TLiveSettings settings;
    settings.Voice.Effect = TEffectChoice(option("--effect", QStringLiteral("Robot")));
    settings.ToMicrophone = true;
    try {
        session.Start(settings);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "live voice did not start: %s\n", error.what());
        return 1;
    }
    std::printf("live %s to \"Tonara Microphone\"\n", qPrintable(settings.Voice.Effect.Item()));
    StartDelays(server, session, option("--plays", QStringLiteral("30")).toInt());
    const double seconds = option("--seconds", QStringLiteral("60")).toDouble();
    DropoutPass(server, session, seconds, false);
    DropoutPass(server, session, seconds, true);
    session.Close();
    return 0;
}
