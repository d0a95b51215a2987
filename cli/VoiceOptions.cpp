/*
 * Builds the voice from the command line in one of two ways. --voice loads a saved voice or a
 * voice file and refuses every option it would override. Otherwise --effect and the stage options
 * are checked together and then applied one by one. Errors from the effect choice, value parsing
 * and voice loading all become ECommandLineError, so callers catch one kind. Label names the
 * results after whatever was chosen.
 */
#include "cli/VoiceOptions.h"

#include "effects/VoiceFile.h"
#include "effects/VoiceStore.h"
#include "identity/AppIdentity.h"
#include "platform/ExecutableFolder.h"

#include <QFileInfo>

namespace {

// These are shared by three steps: the check that something was chosen, the refusal beside
// --voice, and the loop that applies the values.
const QStringList StageOptions{QStringLiteral("pitch"), QStringLiteral("formant"), QStringLiteral("denoise"),
                               QStringLiteral("gain")};

void SetValue(TVoice &AVoice, const QString &AKey, const QString &AText)
{
    try {
        // The option's name as typed, such as "--pitch", is passed so that an error message names
        // it.
        SetVoiceValue(AVoice, AKey, AText, QStringLiteral("--") + AKey);
    } catch (const EVoiceError &error) {
        RefuseCommandLine(QString::fromUtf8(error.what()));
    }
}

} // namespace

TVoiceOptions TVoiceOptions::Parse(const TCommandLineArguments &AArguments)
{
    TVoiceOptions options;
    if (AArguments.IsSet(QStringLiteral("voice"))) {
        AArguments.RefuseWith(QStringLiteral("voice"),
                              QStringList{QStringLiteral("effect"), QStringLiteral("rate"), QStringLiteral("tempo")}
                                  + StageOptions,
                              QStringLiteral(": the voice holds its own settings"));
        options.ParseVoice(AArguments.Value(QStringLiteral("voice")));
    } else {
        options.ParseEffectAndStages(AArguments);
    }
    return options;
}

void TVoiceOptions::ParseEffectAndStages(const TCommandLineArguments &AArguments)
{
    const bool effect = AArguments.IsSet(QStringLiteral("effect"));
    // Either an effect or at least one stage must be given; --pitch alone makes a voice with no
    // effect.
    if (!effect && !AArguments.IsAnySet(StageOptions))
        RefuseCommandLine(QStringLiteral("No effect given: name one with --effect (see --list-effects), or a voice "
                                         "with --voice, --pitch, --denoise or --gain."));
    if (effect) {
        try {
            Voice.Effect = TEffectChoice(AArguments.Value(QStringLiteral("effect")));
        } catch (const EEffectChoiceError &error) {
            RefuseCommandLine(QString::fromUtf8(error.what()));
        }
    }
    const QStringList sliders{QStringLiteral("rate"), QStringLiteral("tempo")};
    // Checked after the effect is parsed, since the chosen effect decides whether the sliders
    // apply.
    if (!Voice.Effect.IsCustom() && AArguments.IsAnySet(sliders))
        RefuseCommandLine(
            QStringLiteral("--rate and --tempo apply only to the effect \"%1\".").arg(QLatin1String(CustomEffectItem)));
    if (AArguments.IsSet(QStringLiteral("formant")) && !AArguments.IsSet(QStringLiteral("pitch")))
        RefuseCommandLine(QStringLiteral("--formant goes with --pitch."));
    // Sliders come first, then stages, and each is set only when given, so unset values keep their
    // defaults.
    for (const QString &option : sliders + StageOptions)
        if (AArguments.IsSet(option))
            SetValue(Voice, option, AArguments.Value(option));
}

void TVoiceOptions::ParseVoice(const QString &AText)
{
    // A saved voice by its name first; any other text is a voice file's path.
    try {
        // The store's folder is named after the product, as the executable's version block says.
        if (AppProductName.isEmpty())
            ReadAppIdentity(Platform::ExecutablePath());
        const TVoiceStore store;
        // A saved voice's name wins over a file of the same name.
        if (store.Contains(AText)) {
            Voice = store.Load(AText);
            VoiceName = AText;
        } else if (QFileInfo(AText).isFile()) {
            Voice = VoiceFile::Read(AText);
            // completeBaseName keeps inner dots: "a.b.txt" gives "a.b".
            VoiceName = QFileInfo(AText).completeBaseName();
        } else {
            RefuseCommandLine(
                QStringLiteral("There is no saved voice \"%1\" and no voice file of that name (see --list-voices).")
                    .arg(AText));
        }
    } catch (const ECommandLineError &) {
        // Rethrown as it is; otherwise the std::exception branch below, which also catches a
        // runtime_error, would wrap it again.
        throw;
    } catch (const std::exception &error) {
        // Any other loading failure keeps its message but becomes a command-line error.
        RefuseCommandLine(QString::fromUtf8(error.what()));
    }
}

// "Radio/Old" gives "Radio-Old"; only the returned copy is changed, not VoiceName.
QString TVoiceOptions::Label() const
{
    // A voice's name may hold '/', which no file name can.
    if (!VoiceName.isEmpty())
        return QString(VoiceName).replace(QLatin1Char('/'), QLatin1Char('-'));
    // Without a voice name the effect's item is used, and a voice of stages alone gives "Voice".
    return Voice.HasEffect() ? Voice.Effect.Item() : QStringLiteral("Voice");
}
