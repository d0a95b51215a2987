// Time to the first sound: the streamed preview of every effect against Play,
// which computes the whole result first. Both against a private PulseAudio
// server whose speakers are recorded; "first sound" is the first non-silent
// sample that reaches them. Also counts the preview's underruns.
// With --switches, the silence heard when the effect is switched during a
// preview: each run a fresh process (its first switch the first use of its
// connection and of the effects' graphs), the speakers recorded meanwhile.
//
//   bench_preview [SECONDS_OF_INPUT (default 180)] [--whole EFFECT]
//   bench_preview --switches [--runs N (default 4)]

#include "LoadAverage.h"
#include "audio/PreviewPlayer.h"
#include "effects/EffectChoice.h"
#include "platform/CommandLine.h"
#include "support/PulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/SoundInputs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

bool Await(const std::function<bool()> &ACondition, int AMs)
{
    const QDeadlineTimer deadline(AMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Speech of about ASeconds: a spoken paragraph looped.
QString MakeInput(const QTemporaryDir &AFolder, int ASeconds)
{
    const QString piece = AFolder.filePath(QStringLiteral("piece.wav"));
    const QString input = AFolder.filePath(QStringLiteral("speech.wav"));
    SoundAnalysis::MakeSpeech(piece, QStringLiteral("Trying effects is what people do most. This is a long test "
                                                    "recording, spoken again and again, to hear each effect."));
    SoundInputs::Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-stream_loop"), QStringLiteral("-1"),
                                                QStringLiteral("-i"), piece, QStringLiteral("-t"),
                                                QString::number(ASeconds), input});
    return input;
}

// Play's time to its first sound is at least the time ffmpeg takes for the whole file.
qint64 PlayRunMs(const QTemporaryDir &AFolder, const QString &AInput, const QString &AEffect)
{
    QStringList command = Platform::SplitCommandLine(TEffectChoice(AEffect).Command(AInput));
    const QString result = AFolder.filePath(QStringLiteral("result.wav"));
    QFile::remove(result);
    command.last() = result;
    QElapsedTimer timer;
    timer.start();
    SoundInputs::Run(command.takeFirst(), command);
    return timer.elapsed();
}

struct TPreviewFigures
{
    qint64 FirstSoundMs = -1;
    int Underruns = 0;
};

TPreviewFigures Preview(TPulseServer &AServer, const QString &AInput, const QString &AEffect, int AListenMs)
{
    TPreviewPlayer player;
    AServer.StartRecording();
    Await([&] { return AServer.RecordingStartMs().has_value(); }, 5000);
    bool finished = false;
    QObject::connect(&player, &TPreviewPlayer::Finished, [&] { finished = true; });
    const int64_t pressedAt = TPulseServer::NowMs();
    player.Start(AInput, {{}, TEffectChoice(AEffect)});
    TPreviewFigures figures;
    if (Await([&] { return SoundAnalysis::FirstLoudSample(AServer.Recorded(), 100).has_value(); }, 60000)) {
        const size_t first = *SoundAnalysis::FirstLoudSample(AServer.Recorded(), 100);
        figures.FirstSoundMs =
            *AServer.RecordingStartMs() + int64_t(first) * 1000 / TPulseServer::Rate - pressedAt;
    }
    Await([&] { return finished; }, AListenMs);
    figures.Underruns = player.Underruns();
    player.Stop();
    AServer.StopRecording();
    return figures;
}

// The effects switched to in turn, each twice: a first use against a later one.
// Each sounds on noise; none needs the whole input.
const char *const SwitchEffects[] = {"Echo (Indoor)", "Whisper", "Child", "Robot",
                                     "Echo (Indoor)", "Whisper", "Child", "Robot"};
// Each effect is heard this long before the next switch.
constexpr int SwitchEveryMs = 1500;
// 5 ms windows: quieter than this (RMS) is silence on the speakers, which play
// zeros when nothing is sent; Robot on the noise is only about 200.
constexpr size_t Window = TPulseServer::Rate / 200;
constexpr double QuietRms = 30;

bool QuietAt(const std::vector<int16_t> &AHeard, size_t AAt)
{
    return SoundAnalysis::Rms(AHeard, AAt, AAt + Window) < QuietRms;
}

// The child's part: one preview, switched through SwitchEffects; prints when
// (NowMs) it started and each switch was asked for.
int SwitchRun(const QString &AInput)
{
    TPreviewPlayer player;
    bool sounding = false;
    QObject::connect(&player, &TPreviewPlayer::FirstSound, [&] { sounding = true; });
    std::printf("start %lld\n", static_cast<long long>(TPulseServer::NowMs()));
    player.Start(AInput, {{}, TEffectChoice(QStringLiteral("Robot"))});
    if (!Await([&] { return sounding; }, 30000))
        return 1;
    Await([] { return false; }, SwitchEveryMs);
    for (const char *effect : SwitchEffects) {
        const int underruns = player.Underruns();
        const long long at = TPulseServer::NowMs();
        player.SwitchEffect({{}, TEffectChoice(QString::fromUtf8(effect))});
        Await([] { return false; }, SwitchEveryMs);
        std::printf("switch %lld %d %s\n", at, player.Underruns() - underruns, effect);
        std::fflush(stdout);
    }
    player.Stop();
    return 0;
}

// Around a switch asked for at AAtSample: the longest silence heard until the
// next switch (none of 10 ms or more: 0), and when the new effect was heard.
struct TSwitchFigures
{
    double GapMs = 0;          // the silence heard between the two effects
    double ToNewSoundMs = NAN; // from the switch asked for to the new effect heard
};

TSwitchFigures MeasureSwitch(const std::vector<int16_t> &AHeard, size_t AAtSample)
{
    constexpr size_t Rate = TPulseServer::Rate;
    TSwitchFigures figures;
    const size_t end = std::min(AHeard.size(), AAtSample + Rate * SwitchEveryMs / 1000);
    // From a little before: the old effect's own sound may dip just then.
    const size_t begin = std::max(AAtSample, Rate / 20) - Rate / 20;
    size_t quietFrom = begin, longest = 0, longestEnd = 0;
    for (size_t at = begin; at + Window <= end; at += Window) {
        if (!QuietAt(AHeard, at)) {
            quietFrom = at + Window;
            continue;
        }
        if (at + Window - quietFrom > longest) {
            longest = at + Window - quietFrom;
            longestEnd = at + Window;
        }
    }
    if (longest * 100 >= Rate) {
        figures.GapMs = double(longest) * 1000 / Rate;
        figures.ToNewSoundMs = (double(longestEnd) - double(AAtSample)) * 1000 / Rate;
    }
    return figures;
}

int Switches(TPulseServer &AServer, int ARuns)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("noise.wav"));
    // Steady noise: any silence heard is the switch's, not the input's.
    SoundInputs::Run(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("anoisesrc=color=pink:amplitude=0.3:duration=120"),
                      QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"),
                      input});
    std::printf("each run a new process: a preview of 2 min of pink noise, the effect switched every %d ms\n",
                SwitchEveryMs);
    std::printf("%-4s %-16s %10s %11s %10s %10s\n", "run", "switch to", "start ms", "silence ms", "to new ms",
                "underruns");
    for (int run = 1; run <= ARuns; ++run) {
        AServer.StartRecording();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--switch-run"), input});
        child.waitForFinished(120000);
        const std::vector<int16_t> heard = AServer.StopRecording();
        const auto sampleAt = [&](long long AMs) {
            return size_t(std::max(0.0, AServer.RecordedSampleAt(double(AMs))));
        };
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.value(0) == "start") {
                size_t first = sampleAt(fields[1].toLongLong());
                while (first + Window < heard.size() && QuietAt(heard, first))
                    first += Window;
                std::printf("%-4d %-16s %10.0f\n", run, "(start) Robot",
                            (double(first) - double(sampleAt(fields[1].toLongLong()))) * 1000 / TPulseServer::Rate);
            } else if (fields.value(0) == "switch") {
                const TSwitchFigures figures = MeasureSwitch(heard, sampleAt(fields[1].toLongLong()));
                std::printf("%-4d %-16s %10s %11.0f %10.0f %10s\n", run, fields.mid(3).join(' ').constData(), "",
                            figures.GapMs, figures.ToNewSoundMs, fields[2].constData());
            }
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == QStringLiteral("--switch-run"))
        return SwitchRun(arguments.value(1));
    const int seconds = arguments.value(0).toInt() > 0 ? arguments.value(0).toInt() : 180;
    const int wholeAt = int(arguments.indexOf(QStringLiteral("--whole")));
    const QString whole = wholeAt >= 0 ? arguments.value(wholeAt + 1) : QString();

    TPulseServer server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "no private sound server: %s\n", qPrintable(server.Error()));
        return 1;
    }
    PrintLoadAverage();
    if (arguments.contains(QStringLiteral("--switches"))) {
        const int runsAt = int(arguments.indexOf(QStringLiteral("--runs")));
        return Switches(server, runsAt >= 0 ? arguments.value(runsAt + 1).toInt() : 4);
    }
    QTemporaryDir folder;
    const QString input = MakeInput(folder, seconds);
    std::printf("input: %d s of speech\n", seconds);
    std::printf("%-20s %14s %14s %10s\n", "effect", "preview ms", "play >= ms", "underruns");
    for (const TEffectPreset &preset : EffectPresets()) {
        const QString effect = QString::fromUtf8(preset.Item);
        if (!whole.isEmpty() && effect.compare(whole, Qt::CaseInsensitive) != 0)
            continue;
        // Underruns over the first 5 s of each, or over the whole input for --whole.
        const TPreviewFigures figures = Preview(server, input, effect, whole.isEmpty() ? 5000 : seconds * 2000);
        const qint64 playMs = PlayRunMs(folder, input, effect);
        std::printf("%-20s %14lld %14lld %10d\n", qPrintable(effect), static_cast<long long>(figures.FirstSoundMs),
                    static_cast<long long>(playMs), figures.Underruns);
        std::fflush(stdout);
    }
    return 0;
}
