/*
 * Builds one QCommandLineParser from a table that holds every option of every action, then answers
 * the queries each action's options class makes. Every refusal, whether the parser's own or a
 * forbidden combination, leaves through RefuseCommandLine as an ECommandLineError, which
 * RunCommandLine reports with exit status 2.
 */
#include "cli/CommandLineArguments.h"

namespace {

struct TOptionRow
{
    const char *Short; // empty: none
    const char *Long;
    const char *ValueName; // empty: a switch
};

// Every action's options; the help text (UsageText) says what each one does.
constexpr TOptionRow OptionRows[] = {
    {"e", "effect", "name"},  {"r", "rate", "n"},         {"t", "tempo", "n"},
    {"o", "output", "path"},  {"f", "format", "fmt"},     {"", "print-command", ""},
    {"", "list-effects", ""}, {"h", "help", ""},          {"V", "version", ""},
    {"j", "jobs", "n"},       {"", "preview", ""},        {"", "record", "seconds"},
    {"", "device", "name"},   {"", "live", ""},           {"", "input", "source"},
    {"", "to", "target"},     {"", "pitch", "semitones"}, {"", "formant", "keep|shift"},
    {"", "denoise", "level"}, {"", "gain", "db"},         {"", "voice", "name"},
    {"", "list-voices", ""},  {"", "also-speakers", ""},   {"", "mix", "file"},
};

} // namespace

void RefuseCommandLine(const QString &AMessage)
{
    throw ECommandLineError(AMessage.toStdString());
}

TCommandLineArguments::TCommandLineArguments(const QStringList &AArguments)
{
    for (const TOptionRow &row : OptionRows) {
        QStringList names{QLatin1String(row.Long)};
        // `*row.Short` is false for a row whose Short is "", so that option gets only its long
        // name.
        if (*row.Short)
            names.prepend(QLatin1String(row.Short));
        // A row with an empty ValueName becomes a switch; any other row takes a value. The
        // description stays empty because UsageText holds the help.
        FParser.addOption(QCommandLineOption(names, QString(), QLatin1String(row.ValueName)));
    }
    // The parser wants a program name in front.
    if (!FParser.parse(QStringList{QStringLiteral("tonara")} + AArguments))
        RefuseCommandLine(FParser.errorText());
}

bool TCommandLineArguments::IsSet(const QString &AName) const
{
    // Callers pass the long name without dashes, e.g. "jobs"; the short name is only an alias in
    // the parser.
    return FParser.isSet(AName);
}

bool TCommandLineArguments::IsAnySet(const QStringList &ANames) const
{
    return std::any_of(ANames.begin(), ANames.end(), [this](const QString &AName) { return IsSet(AName); });
}

QString TCommandLineArguments::Value(const QString &AName) const
{
    return FParser.value(AName);
}

void TCommandLineArguments::RefuseWith(const QString &AOption, const QStringList &AOthers, const QString &ACause) const
{
    // AOthers is checked in its order and the first set one throws, so only one conflict is
    // reported: RefuseWith("live", {"output", "jobs"}) with both set gives "--output does not go
    // with --live.".
    for (const QString &other : AOthers)
        if (IsSet(other))
            RefuseCommandLine(QStringLiteral("--%1 does not go with --%2%3.").arg(other, AOption, ACause));
}
