#include "cli/CommandLineOptions.h"

#include "audio/LiveEffects.h"
#include "effects/BatchTargets.h"
#include "effects/EffectPresets.h"
#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "identity/AppIdentity.h"
#include "platform/ExecutableFolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

QString Message(const char *AText, const QString &AArgument)
{
    return QString::fromUtf8(AText).arg(AArgument);
}

[[noreturn]] void Refuse(const QString &AMessage)
{
    throw ECommandLineError(AMessage.toStdString());
}

// The saved file's format by its name: "wav" or "mp3", empty for anything else.
QString FormatOfFile(const QString &APath)
{
    const QString suffix = QFileInfo(APath).suffix().toLower();
    return suffix == QLatin1String("wav") || suffix == QLatin1String("mp3") ? suffix : QString();
}

} // namespace

TCommandLineOptions TCommandLineOptions::Parse(const QStringList &AArguments)
{
    QCommandLineParser parser;
    const QCommandLineOption effect(QStringList{QStringLiteral("e"), QStringLiteral("effect")}, QString(),
                                    QStringLiteral("name"));
    const QCommandLineOption rate(QStringList{QStringLiteral("r"), QStringLiteral("rate")}, QString(),
                                  QStringLiteral("n"));
    const QCommandLineOption tempo(QStringList{QStringLiteral("t"), QStringLiteral("tempo")}, QString(),
                                   QStringLiteral("n"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("path"));
    const QCommandLineOption format(QStringList{QStringLiteral("f"), QStringLiteral("format")}, QString(),
                                    QStringLiteral("fmt"));
    const QCommandLineOption printCommand(QStringLiteral("print-command"));
    const QCommandLineOption jobs(QStringList{QStringLiteral("j"), QStringLiteral("jobs")}, QString(),
                                  QStringLiteral("n"));
    const QCommandLineOption preview(QStringLiteral("preview"));
    const QCommandLineOption listEffects(QStringLiteral("list-effects"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("V"), QStringLiteral("version")});
    const QCommandLineOption record(QStringLiteral("record"), QString(), QStringLiteral("seconds"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("name"));
    const QCommandLineOption live(QStringLiteral("live"));
    const QCommandLineOption input(QStringLiteral("input"), QString(), QStringLiteral("source"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("target"));
    const QCommandLineOption alsoSpeakers(QStringLiteral("also-speakers"));
    const QCommandLineOption mix(QStringLiteral("mix"), QString(), QStringLiteral("file"));
    const QCommandLineOption pitch(QStringLiteral("pitch"), QString(), QStringLiteral("semitones"));
    const QCommandLineOption formant(QStringLiteral("formant"), QString(), QStringLiteral("keep|shift"));
    const QCommandLineOption denoise(QStringLiteral("denoise"), QString(), QStringLiteral("level"));
    const QCommandLineOption gain(QStringLiteral("gain"), QString(), QStringLiteral("db"));
    const QCommandLineOption voice(QStringLiteral("voice"), QString(), QStringLiteral("name"));
    const QCommandLineOption listVoices(QStringLiteral("list-voices"));
    parser.addOptions({effect,  rate,    tempo,   output, format, printCommand, listEffects,  help,
                       version, jobs,    preview, record, device, live,         input,        to,
                       pitch,   formant, denoise, gain,   voice,  listVoices,   alsoSpeakers, mix});
    // The parser wants a program name in front.
    if (!parser.parse(QStringList{QStringLiteral("tonara")} + AArguments))
        Refuse(parser.errorText());

    TCommandLineOptions options;
    if (parser.isSet(help)) {
        options.Action = TCommandLineAction::Help;
        return options;
    }
    if (parser.isSet(version)) {
        options.Action = TCommandLineAction::Version;
        return options;
    }
    if (parser.isSet(listEffects)) {
        options.Action = TCommandLineAction::ListEffects;
        return options;
    }
    if (parser.isSet(listVoices)) {
        options.Action = TCommandLineAction::ListVoices;
        return options;
    }

    if (parser.isSet(record)) {
        for (const QCommandLineOption &other :
             {effect, rate, tempo, format, printCommand, pitch, formant, denoise, gain, voice, mix})
            if (parser.isSet(other))
                Refuse(Message("--%1 does not go with --record.", other.names().constLast()));
        if (!parser.positionalArguments().isEmpty())
            Refuse(QStringLiteral("--record takes no input files."));
        options.DeviceName = parser.value(device);
        options.ParseRecord(parser.value(record), parser.value(output));
        return options;
    }
    if (parser.isSet(device))
        Refuse(QStringLiteral("--device goes with --record only."));
    const QList<QCommandLineOption> stageOptions{pitch, formant, denoise, gain};
    if (parser.isSet(voice)) {
        for (const QCommandLineOption &other : QList<QCommandLineOption>{effect, rate, tempo} + stageOptions)
            if (parser.isSet(other))
                Refuse(Message("--%1 does not go with --voice: the voice holds its own settings.",
                               other.names().constLast()));
        options.ParseVoice(parser.value(voice));
    } else {
        const bool anyStage =
            std::any_of(stageOptions.begin(), stageOptions.end(),
                        [&parser](const QCommandLineOption &AOption) { return parser.isSet(AOption); });
        if (!parser.isSet(effect) && !anyStage)
            Refuse(QStringLiteral("No effect given: name one with --effect (see --list-effects), or a voice with "
                                  "--voice, --pitch, --denoise or --gain."));
        if (parser.isSet(effect))
            options.EffectItem = ParseEffect(parser.value(effect));
        const bool custom = options.EffectItem == QLatin1String(CustomEffectItem);
        if (!custom && (parser.isSet(rate) || parser.isSet(tempo)))
            Refuse(Message("--rate and --tempo apply only to the effect \"%1\".", QLatin1String(CustomEffectItem)));
        if (parser.isSet(formant) && !parser.isSet(pitch))
            Refuse(QStringLiteral("--formant goes with --pitch."));
        TVoice values = options.Voice();
        for (const QCommandLineOption &option : QList<QCommandLineOption>{rate, tempo} + stageOptions)
            if (parser.isSet(option))
                SetValue(values, option.names().constLast(), parser.value(option));
        options.RatePosition = values.RatePosition;
        options.TempoPosition = values.TempoPosition;
        options.Stages = values.Stages;
    }

    if (parser.isSet(jobs))
        options.Jobs = ParseJobs(parser.value(jobs));

    options.Inputs = parser.positionalArguments();
    if (parser.isSet(live)) {
        for (const QCommandLineOption &other : {output, format, printCommand, preview, jobs})
            if (parser.isSet(other))
                Refuse(Message("--%1 does not go with --live.", other.names().constLast()));
        if (!options.Inputs.isEmpty())
            Refuse(QStringLiteral("--live takes no input files: it runs until Ctrl+C."));
        if (!options.EffectItem.isEmpty() && !RunsLive(options.EffectItem))
            Refuse(
                Message("\"%1\" needs the whole sound before it gives any: it cannot run live.", options.EffectItem));
        options.Action = TCommandLineAction::Live;
        options.LiveInput = parser.value(input);
        options.LiveToMicrophone = parser.isSet(to) && ParseLiveTarget(parser.value(to));
        options.LiveAlsoToSpeakers = parser.isSet(alsoSpeakers);
        if (options.LiveAlsoToSpeakers && !options.LiveToMicrophone)
            Refuse(QStringLiteral("--also-speakers goes with --to mic."));
        options.LiveMix = parser.value(mix);
        if (parser.isSet(mix) && options.LiveMix.isEmpty())
            Refuse(QStringLiteral("--mix needs a sound file."));
        return options;
    }
    if (parser.isSet(mix))
        Refuse(QStringLiteral("--mix goes with --live only: it plays a sound into live voice."));
    if (parser.isSet(input) || parser.isSet(to) || parser.isSet(alsoSpeakers))
        Refuse(QStringLiteral("--input, --to and --also-speakers apply only to --live."));
    if (options.Inputs.isEmpty())
        Refuse(QStringLiteral("No input file given."));
    for (const QString &input : std::as_const(options.Inputs))
        if (input.isEmpty())
            Refuse(QStringLiteral("An input file name is empty."));
    options.Action = parser.isSet(printCommand) ? TCommandLineAction::PrintCommand : TCommandLineAction::Run;
    if (parser.isSet(preview)) {
        if (parser.isSet(output) || parser.isSet(format) || parser.isSet(printCommand))
            Refuse(QStringLiteral("--preview saves nothing: it takes no --output, --format or --print-command."));
        if (options.Inputs.size() > 1)
            Refuse(QStringLiteral("--preview plays one INPUT."));
        options.Action = TCommandLineAction::Preview;
        return options;
    }

    if (parser.isSet(format) && !parser.isSet(output))
        Refuse(QStringLiteral("--format applies only to an --output folder."));
    if (parser.isSet(output))
        options.ResolveOutputs(parser.value(output), parser.value(format));
    return options;
}

bool TCommandLineOptions::ParseLiveTarget(const QString &AText)
{
    if (AText.compare(QLatin1String("mic"), Qt::CaseInsensitive) == 0)
        return true;
    if (AText.compare(QLatin1String("speakers"), Qt::CaseInsensitive) == 0)
        return false;
    Refuse(Message("--to must be speakers or mic, not \"%1\".", AText));
}

QString TCommandLineOptions::ToolInput(qsizetype AIndex) const
{
    return QFileInfo(Inputs.at(AIndex)).absoluteFilePath();
}

QString TCommandLineOptions::ParseEffect(const QString &AName)
{
    // The list's spelling is what the window shows; letter case is forgiven here.
    for (const TEffectPreset &preset : EffectPresets())
        if (AName.compare(QString::fromUtf8(preset.Item), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(preset.Item);
    Refuse(Message("Unknown effect \"%1\" (see --list-effects).", AName));
}

void TCommandLineOptions::SetValue(TVoice &AVoice, const QString &AKey, const QString &AText)
{
    try {
        SetVoiceValue(AVoice, AKey, AText, QStringLiteral("--") + AKey);
    } catch (const EVoiceError &error) {
        Refuse(QString::fromUtf8(error.what()));
    }
}

void TCommandLineOptions::ParseVoice(const QString &AText)
{
    // A saved voice by its name first; any other text is a voice file's path.
    TVoice voice;
    try {
        // The store's folder is named after the product, as the executable's version block says.
        if (AppProductName.isEmpty())
            ReadAppIdentity(Platform::ExecutablePath());
        const TVoiceStore store;
        if (store.Contains(AText)) {
            voice = store.Load(AText);
            VoiceName = AText;
        } else if (QFileInfo(AText).isFile()) {
            voice = VoiceFile::Read(AText);
            VoiceName = QFileInfo(AText).completeBaseName();
        } else {
            Refuse(
                Message("There is no saved voice \"%1\" and no voice file of that name (see --list-voices).", AText));
        }
    } catch (const ECommandLineError &) {
        throw;
    } catch (const std::exception &error) {
        Refuse(QString::fromUtf8(error.what()));
    }
    Stages = voice.Stages;
    EffectItem = voice.EffectItem;
    RatePosition = voice.RatePosition;
    TempoPosition = voice.TempoPosition;
}

QString TCommandLineOptions::Label() const
{
    // A voice's name may hold '/', which no file name can.
    if (!VoiceName.isEmpty())
        return QString(VoiceName).replace(QLatin1Char('/'), QLatin1Char('-'));
    return EffectItem.isEmpty() ? QStringLiteral("Voice") : EffectItem;
}

int TCommandLineOptions::ParseJobs(const QString &AText)
{
    // 0 (every processor) is allowed here, unlike the sliders' positions.
    constexpr int JobsMaximum = 64;
    if (AText.trimmed() == QLatin1String("0"))
        return std::max(1, QThread::idealThreadCount());
    try {
        return ParseWholeNumber(QStringLiteral("--jobs"), AText, 1, JobsMaximum);
    } catch (const EVoiceError &error) {
        Refuse(QString::fromUtf8(error.what()));
    }
}

void TCommandLineOptions::ResolveOutputs(const QString &AOutput, const QString &AFormat)
{
    if (AOutput.isEmpty())
        Refuse(QStringLiteral("The --output name is empty."));
    const QFileInfo target(AOutput);
    if (target.isDir()) {
        const QString format = AFormat.isEmpty() ? QStringLiteral("wav") : AFormat.toLower();
        if (format != QLatin1String("wav") && format != QLatin1String("mp3"))
            Refuse(Message("--format must be wav or mp3, not \"%1\".", AFormat));
        try {
            Outputs = BatchTargets(Inputs, Label(), target.absoluteFilePath(), format);
        } catch (const std::runtime_error &error) {
            Refuse(QString::fromUtf8(error.what()));
        }
        return;
    }
    if (AOutput.endsWith(QLatin1Char('/')))
        Refuse(Message("The output folder \"%1\" does not exist.", AOutput));
    if (!AFormat.isEmpty())
        Refuse(QStringLiteral("--format applies only to an --output folder; a file's name ends in .wav or .mp3."));
    if (FormatOfFile(AOutput).isEmpty())
        Refuse(Message("The output \"%1\" is neither an existing folder nor a file name ending in .wav or .mp3.",
                       AOutput));
    if (Inputs.size() > 1)
        Refuse(QStringLiteral("Several inputs cannot be saved to one file: give an existing folder as --output."));
    if (!target.absoluteDir().exists())
        Refuse(Message("The folder of the output \"%1\" does not exist.", AOutput));
    if (IsSameFile(AOutput, Inputs.first()))
        Refuse(Message("The output \"%1\" is the input itself; it would be lost.", AOutput));
    Outputs.append(target.absoluteFilePath());
}

void TCommandLineOptions::ParseRecord(const QString &ASeconds, const QString &AOutput)
{
    constexpr double MaxSeconds = 24 * 3600;
    bool ok = false;
    const double seconds = ASeconds.toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > MaxSeconds)
        Refuse(Message("--record wants a number of seconds above 0 and up to 86400, not \"%1\".", ASeconds));
    if (AOutput.isEmpty())
        Refuse(QStringLiteral("--record needs --output FILE.wav: where the recording goes."));
    const QFileInfo target(AOutput);
    if (target.suffix().toLower() != QLatin1String("wav") || target.isDir())
        Refuse(Message("The recording \"%1\" must be a file name ending in .wav.", AOutput));
    if (!target.absoluteDir().exists())
        Refuse(Message("The folder of the output \"%1\" does not exist.", AOutput));
    Action = TCommandLineAction::Record;
    RecordMs = qint64(seconds * 1000 + 0.5);
    Outputs = {target.absoluteFilePath()};
}

QString TCommandLineOptions::UsageText(const QString &AProgram)
{
    return QStringLiteral(
               "Usage: %1 VOICE [--output PATH [--format FMT]] INPUT...\n"
               "   or: %1 VOICE --print-command INPUT...\n"
               "   or: %1 --preview VOICE INPUT\n"
               "   or: %1 --live VOICE [--input SOURCE] [--to speakers|mic] [--mix FILE]\n"
               "   or: %1 --record SECONDS --output FILE.wav [--device NAME]\n"
               "   or: %1 --list-effects | --list-voices | --help | --version\n"
               "   or: %1 [FILE...]\n"
               "   or: %1 --play-sound N|FILE\n"
               "\n"
               "Without options Tonara opens its window, with each FILE (MP3 or WAV) in its list, the\n"
               "first one selected. With any option it runs without a window (the command-line mode)\n"
               "and applies a voice effect to each INPUT with ffmpeg, one after the other.\n"
               "--play-sound asks the running window's Live Voice to play its soundboard's sound N\n"
               "(1 to 12) or the sound FILE, for a shortcut of the desktop's own.\n"
               "\n"
               "VOICE is --voice NAME|FILE, or an effect and a voice's stages, each optional but one needed:\n"
               "  [--effect NAME [--rate N] [--tempo N]] [--pitch SEMITONES [--formant keep|shift]]\n"
               "  [--denoise off|light|strong] [--gain DB]\n"
               "Noise suppression comes first, then the pitch shift, then the effect, then the gain.\n"
               "\n"
               "Options:\n"
               "  -e, --effect NAME   the effect, as --list-effects prints it (letter case does not matter)\n"
               "  -r, --rate N        \"Custom\" only: Rate slider position, 1 to 100 (default 10: rate x1)\n"
               "  -t, --tempo N       \"Custom\" only: Tempo slider position, 1 to 200 (default 2: tempo x1)\n"
               "      --pitch SEMITONES  shift the pitch by -12 to 12 semitones, keeping the tempo\n"
               "      --formant keep|shift  with --pitch: keep the voice's formants (default), so it\n"
               "                      still sounds like the same person, or shift them with the pitch\n"
               "      --denoise LEVEL  off (default), light or strong: noise suppression on the input\n"
               "      --gain DB       output gain from -30 to 30 dB (default 0)\n"
               "      --voice NAME|FILE  the voice saved under NAME (the data folder's Voices), else the\n"
               "                      voice file FILE: \"Tonara voice 1\", then key=value lines (pitch,\n"
               "                      formant, denoise, gain, effect, rate, tempo); no other VOICE option\n"
               "      --list-voices   print the saved voices' names, one per line\n"
               "  -o, --output PATH   save each result: PATH ending in .wav (a copy) or .mp3 (converted)\n"
               "                      for a single INPUT, or an existing folder that receives\n"
               "                      \"INPUT's name - EFFECT.wav\" for each INPUT (the voice's name for\n"
               "                      --voice, \"Voice\" without an effect); existing files are replaced\n"
               "  -f, --format FMT    wav or mp3: format of the files saved into an --output folder (default wav)\n"
               "  -j, --jobs N        run up to N INPUTs at once (default 1; 0: one per processor); the\n"
               "                      lines below still come in the order of the INPUTs\n"
               "      --print-command  print the ffmpeg command line for each INPUT and run nothing\n"
               "      --preview       play the effect on INPUT to the default sound output while it is\n"
               "                      computed, until its end or Ctrl+C; no file is written\n"
               "      --live          apply the effect to the microphone live, until Ctrl+C or SIGTERM\n"
               "      --input SOURCE  --live: the sound server's input to listen to, by its name or its\n"
               "                      description (default: its default)\n"
               "      --to TARGET     --live: speakers (default), or mic: the virtual microphone\n"
               "                      \"Tonara Microphone\" that other programs can record, gone at the end\n"
               "      --also-speakers  --live --to mic: play to the speakers as well, to hear oneself\n"
               "      --mix FILE      --live: play the sound FILE (MP3 or WAV, up to 10 minutes) once\n"
               "                      into the output right after the start, over the voice\n"
               "      --list-effects  print the effect names, one per line\n"
               "      --record SECONDS  record the default audio input (or --device NAME, as --input)\n"
               "                      for SECONDS into --output FILE.wav (16-bit PCM, replaced if it\n"
               "                      exists); Ctrl+C or SIGTERM ends it early, keeping what was recorded\n"
               "  -h, --help          print this help\n"
               "  -V, --version       print the version\n"
               "\n"
               "Each result is first written to a work file of this run's own in the user's data folder,\n"
               "which the next input's run replaces and which is deleted at the end.\n"
               "One line per INPUT: \"Complete: INPUT\", \"Error: INPUT\" or \"Aborted: INPUT\".\n"
               "Ctrl+C (SIGINT) or SIGTERM stops the running effects and saves none of them; the remaining\n"
               "inputs are not run.\n"
               "Exit status: 0 every INPUT complete, 1 an INPUT did not complete, 2 usage error,\n"
               "130 stopped by SIGINT, 143 stopped by SIGTERM.\n")
        .arg(AProgram);
}
