/*
 * Decoded clips are kept newest first. Load returns a kept clip while its file's size and
 * modification time still match, moving it to the front; otherwise it decodes the file anew, and
 * Keep trims the list by total frames.
 */
#include "audio/SoundClipCache.h"

#include <QFileInfo>

TSoundClipCache::TSoundClipCache(qint64 AMostFrames)
    : FMostFrames(AMostFrames)
{}

std::shared_ptr<const TSoundClip> TSoundClipCache::Load(const QString &APath, const TPcmFormat &AFormat)
{
    const QFileInfo file(APath);
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    for (auto entry = FEntries.begin(); entry != FEntries.end(); ++entry) {
        if (entry->Path != APath || entry->Clip->Format() != AFormat)
            continue;
        if (file.isFile() && entry->Size == size && entry->Modified == modified) {
            FEntries.splice(FEntries.begin(), FEntries, entry);
            return FEntries.front().Clip;
        }
        // A changed or vanished file drops its stale entry. Only one entry per path and format can
        // exist, so the search ends here.
        FEntries.erase(entry);
        break;
    }
    std::shared_ptr<const TSoundClip> clip = TSoundClip::Load(APath, AFormat);
    Keep({APath, size, modified, clip});
    return clip;
}

// The newest is kept whatever its length; older ones go from the end.
void TSoundClipCache::Keep(TEntry AEntry)
{
    FEntries.push_front(std::move(AEntry));
    qint64 frames = 0;
    for (auto entry = FEntries.begin(); entry != FEntries.end(); ++entry) {
        frames += entry->Clip->Frames();
        // With a limit of 100 and clips of 60, 30 and 20 frames, the sums run 60, 90 and 110, so
        // the 20-frame clip goes.
        if (entry != FEntries.begin() && frames > FMostFrames) {
            FEntries.erase(entry, FEntries.end());
            return;
        }
    }
}
