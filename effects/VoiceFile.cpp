/*
 * Turns a TVoice into the voice file's text and back, and reads and writes such files. Text writes
 * the header and then every key, with rate and tempo only for the custom effect. Parse checks the
 * header, passes each remaining line to SetVoiceValue and puts the line's number before any error.
 * Read and Write add the file's name to every message.
 */
#include "effects/VoiceFile.h"

#include "effects/EffectPresets.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace {

constexpr char Header[] = "Tonara voice";
// Written into each header; a file of a higher version is refused, a lower one is read.
constexpr int Version = 1;
// Far above any real voice file: a wrong file given by mistake is not read whole.
constexpr qint64 MaximumSize = 64 * 1024;

[[noreturn]] void Refuse(const QString &AMessage)
{
    throw EVoiceError(AMessage.toStdString());
}

void ParseHeader(const QString &ALine)
{
    const QString prefix = QLatin1String(Header) + QLatin1Char(' ');
    bool ok = false;
    // "Tonara voice 1" gives 1; "Tonara voice" or "Tonara voice x" leaves ok false and is refused
    // as no voice file, as is "Tonara voice 0".
    const int version = ALine.startsWith(prefix) ? ALine.mid(prefix.size()).toInt(&ok) : 0;
    if (!ok || version < 1)
        Refuse(QStringLiteral("This is not a voice file: its first line is not \"%1 %2\".")
                   .arg(QLatin1String(Header))
                   .arg(Version));
    if (version > Version)
        Refuse(
            QStringLiteral("The voice file is of version %1; this Tonara reads version %2.").arg(version).arg(Version));
}

} // namespace

namespace VoiceFile {

QByteArray Text(const TVoice &AVoice)
{
    const TVoiceStages &stages = AVoice.Stages;
    QString text = QStringLiteral("%1 %2\n").arg(QLatin1String(Header)).arg(Version);
    text += QStringLiteral("pitch=%1\n").arg(stages.PitchSemitones);
    text += QStringLiteral("formant=") + FormantText(stages.Formant) + QLatin1Char('\n');
    text += QStringLiteral("denoise=") + DenoiseText(stages.Denoise) + QLatin1Char('\n');
    text += QStringLiteral("gain=") + FormatEffectNumber(stages.GainDb) + QLatin1Char('\n');
    text += QStringLiteral("effect=") + AVoice.Effect.Item() + QLatin1Char('\n');
    if (AVoice.Effect.IsCustom())
        text +=
            QStringLiteral("rate=%1\ntempo=%2\n").arg(AVoice.Effect.RatePosition()).arg(AVoice.Effect.TempoPosition());
    return text.toUtf8();
}

TVoice Parse(const QByteArray &AText)
{
    // Empty text still gives one empty line, so constFirst is always valid and the header check
    // refuses it. A '\r' at a line's end goes with the trimming.
    const QStringList lines = QString::fromUtf8(AText).split(QLatin1Char('\n'));
    ParseHeader(lines.constFirst().trimmed());
    TVoice voice;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            Refuse(where + QStringLiteral("\"%1\" is not key=value.").arg(line));
        // Lower-cased before the duplicate check, so "Pitch" after "pitch" counts as given twice.
        const QString key = line.left(equals).trimmed().toLower();
        if (seen.contains(key))
            Refuse(where + QStringLiteral("\"%1\" is given twice.").arg(key));
        seen.insert(key);
        try {
            // The key itself names the value in the message.
            SetVoiceValue(voice, key, line.mid(equals + 1).trimmed(), key);
        } catch (const EVoiceError &error) {
            Refuse(where + QString::fromUtf8(error.what()));
        }
    }
    // Checked only after the last line, because the effect may come after rate or tempo in the
    // file.
    if ((seen.contains(QStringLiteral("rate")) || seen.contains(QStringLiteral("tempo"))) && !voice.Effect.IsCustom())
        Refuse(QStringLiteral("rate and tempo apply only to the effect \"%1\".").arg(QLatin1String(CustomEffectItem)));
    return voice;
}

TVoice Read(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(QStringLiteral("The voice file \"%1\" cannot be read: %2").arg(APath, file.errorString()));
    if (file.size() > MaximumSize)
        Refuse(QStringLiteral("\"%1\" is too large for a voice file.").arg(APath));
    try {
        // Reads at most MaximumSize bytes, whatever size the file has by then.
        return Parse(file.read(MaximumSize));
    } catch (const EVoiceError &error) {
        // Refuse never returns, so nothing follows the catch.
        Refuse(QStringLiteral("The voice file \"%1\": %2").arg(APath, QString::fromUtf8(error.what())));
    }
}

void Write(const QString &APath, const TVoice &AVoice)
{
    // Written beside and renamed: a failed write leaves the old file as it was.
    QSaveFile file(APath);
    // The steps short-circuit: a failed open skips the write and the commit, and errorString
    // describes the step that failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(Text(AVoice)) < 0 || !file.commit())
        Refuse(QStringLiteral("The voice file \"%1\" cannot be written: %2").arg(APath, file.errorString()));
}

} // namespace VoiceFile
