/*
 * Checks a --live command line and gathers its settings. Options that save or batch files are
 * refused first, then input files, then an effect that needs the whole sound; after that come the
 * source, the target, the speakers flag and the mix file. Each refusal goes through
 * RefuseCommandLine, which raises ECommandLineError, so no half-filled options are returned.
 */
#include "cli/LiveOptions.h"

TLiveOptions TLiveOptions::Parse(const TCommandLineArguments &AArguments, const TVoiceOptions &AVoice)
{
    AArguments.RefuseWith(QStringLiteral("live"),
                          {QStringLiteral("output"), QStringLiteral("format"), QStringLiteral("print-command"),
                           QStringLiteral("preview"), QStringLiteral("jobs")});
    if (!AArguments.Inputs().isEmpty())
        RefuseCommandLine(QStringLiteral("--live takes no input files: it runs until Ctrl+C."));
    // Live sound arrives in pieces, so such an effect would have nothing to give while it runs.
    if (AVoice.Voice.Effect.NeedsWholeInput())
        RefuseCommandLine(QStringLiteral("\"%1\" needs the whole sound before it gives any: it cannot run live.")
                              .arg(AVoice.Voice.Effect.Item()));
    TLiveOptions options;
    options.Voice = AVoice;
    options.Input = AArguments.Value(QStringLiteral("input"));
    // Without --to the target is the speakers. ParseTarget ignores case, so "MIC" gives true, and
    // it refuses any other word.
    options.ToMicrophone =
        AArguments.IsSet(QStringLiteral("to")) && ParseTarget(AArguments.Value(QStringLiteral("to")));
    options.AlsoToSpeakers = AArguments.IsSet(QStringLiteral("also-speakers"));
    if (options.AlsoToSpeakers && !options.ToMicrophone)
        RefuseCommandLine(QStringLiteral("--also-speakers goes with --to mic."));
    options.Mix = AArguments.Value(QStringLiteral("mix"));
    // IsSet tells an empty --mix value apart from no --mix at all, which leaves Mix empty.
    if (AArguments.IsSet(QStringLiteral("mix")) && options.Mix.isEmpty())
        RefuseCommandLine(QStringLiteral("--mix needs a sound file."));
    return options;
}

bool TLiveOptions::ParseTarget(const QString &AText)
{
    if (AText.compare(QLatin1String("mic"), Qt::CaseInsensitive) == 0)
        return true;
    if (AText.compare(QLatin1String("speakers"), Qt::CaseInsensitive) == 0)
        return false;
    RefuseCommandLine(QStringLiteral("--to must be speakers or mic, not \"%1\".").arg(AText));
}
