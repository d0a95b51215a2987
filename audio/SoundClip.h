#pragma once

#include "audio/PcmFormat.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// A sound that cannot be loaded; what() is the message for the user, naming the file.
class ESoundClipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A whole sound file decoded by ffmpeg into raw samples of one format, kept in
// memory so that it starts the moment it is played. Never changed once loaded,
// so any number of players may share it across threads.
class TSoundClip
{
public:
    // The longest sound taken: a soundboard plays short pieces, and ten
    // minutes of 44.1 kHz stereo are already 100 MB.
    static constexpr qint64 LongestMs = 10 * 60 * 1000;

    // Decodes APath to AFormat. Raises ESoundClipError for a file that is not
    // there, no regular file (a named pipe is never opened), no sound, or
    // longer than LongestMs; the decoding stops just past that length.
    static std::shared_ptr<const TSoundClip> Load(const QString &APath, const TPcmFormat &AFormat);

    // A clip of samples made here (interleaved, AFormat), called APath in messages.
    static std::shared_ptr<const TSoundClip> Of(const QString &APath, const TPcmFormat &AFormat,
                                                std::vector<int16_t> ASamples);

    // Interleaved samples of Format().
    const std::vector<int16_t> &Samples() const { return FSamples; }
    qint64 Frames() const { return qint64(FSamples.size()) / FFormat.Channels; }
    QString Path() const { return FPath; }
    const TPcmFormat &Format() const { return FFormat; }

private:
    TSoundClip(const QString &APath, const TPcmFormat &AFormat, std::vector<int16_t> ASamples);

    QString FPath;
    TPcmFormat FFormat;
    std::vector<int16_t> FSamples;
};
