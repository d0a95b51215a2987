/*
 * Decides from the kind of file at a path whether a save may go there, and gives the file a save
 * really writes to once links at the path are followed. A missing or regular file passes with an
 * empty refusal.
 */
#include "effects/SaveTarget.h"

#include "effects/FileKindWords.h"
#include "platform/FileKind.h"

#include <cstring>

QString SaveTargetRefusal(const QString &ATarget)
{
    int error = 0;
    const Platform::TFileKind kind = Platform::FileKindOf(ATarget, &error);
    if (kind == Platform::TFileKind::Missing || kind == Platform::TFileKind::Regular)
        return QString();
    // Unknown means the kind could not be read; error then holds the code that strerror puts into
    // words.
    if (kind == Platform::TFileKind::Unknown)
        return QStringLiteral("The output \"%1\" cannot be checked: %2.")
            .arg(ATarget, QString::fromLocal8Bit(strerror(error)));
    return QStringLiteral("The output \"%1\" is %2, not a regular file; nothing is saved there.")
        .arg(ATarget, FileKindWords(kind));
}

QString SaveTargetFile(const QString &ATarget)
{
    return Platform::FinalLinkTarget(ATarget);
}
