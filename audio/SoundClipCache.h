#pragma once

#include "audio/SoundClip.h"

#include <QDateTime>
#include <QString>

#include <list>
#include <memory>

// The sound files played last, decoded once: a key of the desktop that plays
// the same file again and again starts it at once, not after ffmpeg has read
// it another time. A file changed since (its size or time) is read again;
// the least recently played go once the clips kept pass a total length.
class TSoundClipCache
{
public:
    explicit TSoundClipCache(qint64 AMostFrames);

    // The clip of APath in AFormat, from memory when the file is as it was;
    // raises ESoundClipError as TSoundClip::Load does.
    std::shared_ptr<const TSoundClip> Load(const QString &APath, const TPcmFormat &AFormat);

private:
    struct TEntry
    {
        QString Path;
        qint64 Size;
        QDateTime Modified;
        std::shared_ptr<const TSoundClip> Clip;
    };
    qint64 FMostFrames;
    std::list<TEntry> FEntries; // the most recently played first

    void Keep(TEntry AEntry);
};
