/*
 * Gives the words a message uses for a kind of file; every kind not listed here reads "a special
 * file".
 */
#include "effects/FileKindWords.h"

QString FileKindWords(Platform::TFileKind AKind)
{
    switch (AKind) {
    case Platform::TFileKind::Directory:
        return QStringLiteral("a folder");
    case Platform::TFileKind::Fifo:
        return QStringLiteral("a named pipe (FIFO)");
    case Platform::TFileKind::CharacterDevice:
        return QStringLiteral("a character device");
    case Platform::TFileKind::BlockDevice:
        return QStringLiteral("a block device");
    case Platform::TFileKind::Socket:
        return QStringLiteral("a socket");
    default:
        return QStringLiteral("a special file");
    }
}
