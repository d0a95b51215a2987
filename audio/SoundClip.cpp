#include "audio/SoundClip.h"

#include "audio/PcmPipeSource.h"
#include "effects/ExternalTool.h"
#include "effects/SoundInput.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// ffmpeg decodes this far ahead of the copying into the clip.
constexpr qint64 AheadBytes = 1 << 20;
// How long the copying waits for more when the pipe is empty.
constexpr auto IdleWait = std::chrono::milliseconds(1);

[[noreturn]] void Refuse(const QString &APath, const QString &AWhy)
{
    throw ESoundClipError(QStringLiteral("The sound \"%1\" cannot be used: %2").arg(APath, AWhy).toStdString());
}

QStringList DecodeArguments(const QString &APath, const TPcmFormat &AFormat)
{
    // The path is absolute, so "pipe:x" or "a:b.wav" stays a file name.
    return QStringList{QLatin1String(ExternalToolProgram),  QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                       QStringLiteral("-loglevel"),         QStringLiteral("error"),    QStringLiteral("-i"),
                       QFileInfo(APath).absoluteFilePath(), QStringLiteral("-vn")}
           + AFormat.FfmpegArguments() + QStringList{QStringLiteral("pipe:1")};
}

} // namespace

TSoundClip::TSoundClip(const QString &APath, const TPcmFormat &AFormat, std::vector<int16_t> ASamples)
    : FPath(APath)
    , FFormat(AFormat)
    , FSamples(std::move(ASamples))
{}

std::shared_ptr<const TSoundClip> TSoundClip::Of(const QString &APath, const TPcmFormat &AFormat,
                                                 std::vector<int16_t> ASamples)
{
    return std::shared_ptr<const TSoundClip>(new TSoundClip(APath, AFormat, std::move(ASamples)));
}

std::shared_ptr<const TSoundClip> TSoundClip::Load(const QString &APath, const TPcmFormat &AFormat)
{
    // A named pipe or a device would keep ffmpeg waiting for ever: looked at before opening.
    const QString refusal = SoundInputRefusal(APath);
    if (!refusal.isEmpty())
        throw ESoundClipError(refusal.toStdString());
    if (!QFileInfo(APath).isFile())
        Refuse(APath, QStringLiteral("there is no such file."));

    TPcmPipeSource source(AheadBytes);
    if (int error = source.Start(DecodeArguments(APath, AFormat)))
        Refuse(APath, QStringLiteral("%1 did not start (%2).")
                          .arg(QLatin1String(ExternalToolProgram), QString::fromLocal8Bit(strerror(error))));
    // One frame past the longest tells that the sound goes on beyond it.
    const qint64 limitBytes = (LongestMs * AFormat.SampleRate / 1000 + 1) * AFormat.BytesPerFrame();
    // The bytes go straight into the samples, without a second buffer of them.
    std::vector<int16_t> samples;
    qint64 bytes = 0;
    while (bytes < limitBytes) {
        const qint64 ready = std::min(source.Available(), limitBytes - bytes);
        if (ready > 0) {
            samples.resize(size_t(bytes + ready + 1) / sizeof(int16_t));
            bytes += source.Read(reinterpret_cast<char *>(samples.data()) + bytes, ready, 1);
        } else if (source.Ended() && source.Available() == 0) {
            break;
        } else {
            std::this_thread::sleep_for(IdleWait);
        }
    }
    if (bytes >= limitBytes) {
        source.Stop();
        Refuse(APath, QStringLiteral("it is longer than %1 minutes.").arg(LongestMs / 60000));
    }
    if (source.ExitCode() != 0) {
        const QString why = source.ErrorText();
        Refuse(APath, why.isEmpty() ? QStringLiteral("it is no sound file.") : why);
    }
    const qint64 frames = bytes / AFormat.BytesPerFrame();
    if (frames == 0)
        Refuse(APath, QStringLiteral("it holds no sound."));
    samples.resize(size_t(frames) * AFormat.Channels);
    samples.shrink_to_fit();
    return Of(APath, AFormat, std::move(samples));
}
