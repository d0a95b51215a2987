#pragma once

#include "cli/CommandLineArguments.h"
#include "cli/LiveOptions.h"
#include "cli/PreviewOptions.h"
#include "cli/ProcessOptions.h"
#include "cli/RecordOptions.h"

#include <QString>
#include <QStringList>
#include <variant>

// What the command line asks for.
enum class TCommandLineAction {
    Help,         // print the usage text
    Version,      // print the product name and version
    ListEffects,  // print the effect names in list order
    ListVoices,   // print the saved voices' names
    PrintCommand, // print the tool's command line for each input, run nothing
    Run,          // apply the effect to each input in turn
    Preview,      // play the effect on one input, streamed, writing no file
    Record,       // record an audio input into a WAV file
    Live,         // apply the effect to the microphone live until stopped
};

// The action the command line asks for and that action's options, checked by
// the action's own options class (PrintCommand and Run share TProcessOptions;
// the listing actions take none). A new action brings its options class, its
// options' rows in the shared parser's table and its branch in Parse.
struct TCommandLineOptions
{
    using TActionOptions = std::variant<std::monostate, TProcessOptions, TPreviewOptions, TRecordOptions, TLiveOptions>;

    // AArguments without the program name. Raises ECommandLineError for any
    // argument that cannot be carried out, so that nothing runs.
    static TCommandLineOptions Parse(const QStringList &AArguments);

    // The help text, AProgram as the name the user typed.
    static QString UsageText(const QString &AProgram);

    TCommandLineAction Action = TCommandLineAction::Help;
    TActionOptions Options;
};
