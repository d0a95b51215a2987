/*
 * Judges an input by its file kind alone, without reading it, before a run starts on it.
 */
#include "effects/SoundInput.h"

#include "effects/FileKindWords.h"
#include "platform/FileKind.h"

QString SoundInputRefusal(const QString &AInput)
{
    const Platform::TFileKind kind = Platform::FileKindOf(AInput);
    if (kind == Platform::TFileKind::Regular || kind == Platform::TFileKind::Missing
        || kind == Platform::TFileKind::Unknown)
        return QString();
    return QStringLiteral("The input \"%1\" is %2, not a regular file; nothing is read from it.")
        .arg(AInput, FileKindWords(kind));
}
