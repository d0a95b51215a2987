/*
 * Turns the raw arguments into one action and its options through checks in a fixed order. The
 * informational switches come first, then --record, then the voice and --jobs checks shared by the
 * remaining actions, then --live. After that come the checks an input-file action needs, and last
 * the choice between --preview, --print-command and a plain run. Each branch passes the arguments
 * to that action's own Parse, which may refuse further combinations. Every refusal here is an
 * ECommandLineError raised before any action runs. UsageText is the help printed for --help, with
 * %1 filled by the program's file name.
 */
#include "cli/CommandLineOptions.h"

TCommandLineOptions TCommandLineOptions::Parse(const QStringList &AArguments)
{
    // The constructor parses at once, so an unknown option throws before any action is chosen:
    // "--help --bogus" is a usage error, not help.
    const TCommandLineArguments arguments(AArguments);
    // The first of these that is given is the action; any other option is ignored then.
    const std::pair<const char *, TCommandLineAction> plain[] = {
        {"help", TCommandLineAction::Help},
        {"version", TCommandLineAction::Version},
        {"list-effects", TCommandLineAction::ListEffects},
        {"list-voices", TCommandLineAction::ListVoices},
    };
    // The table's order decides between switches: "--version --help" prints the help. These
    // actions get empty options, and Carry reads none for them.
    for (const auto &[option, action] : plain)
        if (arguments.IsSet(QLatin1String(option)))
            return {action, {}};
    // Placed before the voice checks, so a record command line is never checked for voice options
    // or --jobs here; TRecordOptions::Parse decides what else goes with it.
    if (arguments.IsSet(QStringLiteral("record")))
        return {TCommandLineAction::Record, TRecordOptions::Parse(arguments)};
    // Reached only without --record, so any --device here is out of place.
    if (arguments.IsSet(QStringLiteral("device")))
        RefuseCommandLine(QStringLiteral("--device goes with --record only."));

    // Every other action applies a voice; its checks, and those of --jobs,
    // come before the action's own.
    const TVoiceOptions voice = TVoiceOptions::Parse(arguments);
    // Runs before the --live test, so a bad --jobs is refused on a live command line too, even
    // though live takes no jobs.
    const int jobs = TProcessOptions::ParseJobs(arguments);
    // --live wins over --preview, --print-command and input files, and TLiveOptions::Parse gets
    // the voice already parsed.
    if (arguments.IsSet(QStringLiteral("live")))
        return {TCommandLineAction::Live, TLiveOptions::Parse(arguments, voice)};
    // These checks come only once --live is ruled out, so they refuse options that only --live
    // accepts.
    if (arguments.IsSet(QStringLiteral("mix")))
        RefuseCommandLine(QStringLiteral("--mix goes with --live only: it plays a sound into live voice."));
    if (arguments.IsAnySet({QStringLiteral("input"), QStringLiteral("to"), QStringLiteral("also-speakers")}))
        RefuseCommandLine(QStringLiteral("--input, --to and --also-speakers apply only to --live."));
    // The positional arguments: "a.wav b.mp3" gives two inputs. Preview, print-command and a plain
    // run all need at least one.
    const QStringList inputs = arguments.Inputs();
    if (inputs.isEmpty())
        RefuseCommandLine(QStringLiteral("No input file given."));
    // An empty argument, such as '' typed in a shell, is refused here as a usage error before it
    // could reach the file checks as a path.
    for (const QString &input : inputs)
        if (input.isEmpty())
            RefuseCommandLine(QStringLiteral("An input file name is empty."));
    // TPreviewOptions::Parse receives the whole list and the voice; Carry then reads a single
    // Input from its result.
    if (arguments.IsSet(QStringLiteral("preview")))
        return {TCommandLineAction::Preview, TPreviewOptions::Parse(arguments, voice, inputs)};
    // --print-command and a plain run share TProcessOptions, so both pass the same output and jobs
    // checks. Only Carry tells them apart: it either prints the commands or runs the batch.
    return {arguments.IsSet(QStringLiteral("print-command")) ? TCommandLineAction::PrintCommand
                                                             : TCommandLineAction::Run,
            TProcessOptions::Parse(arguments, voice, jobs, inputs)};
}

QString TCommandLineOptions::UsageText(const QString &AProgram)
{
    // The statuses listed at the end follow TBatchRunner and RunCommandLine. 130 and 143 are 128
    // plus SIGINT's 2 and SIGTERM's 15, and 2 is the status RunCommandLine returns for a usage
    // error.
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
