/*
 * Helpers that make audio files for tests. RunFfmpeg runs ffmpeg and keeps its combined output and
 * exit code. WriteSineWav uses it to render a 440 Hz sine through the lavfi input. WriteSilentWav
 * needs no ffmpeg: it writes a 16-bit stereo PCM header and then grows the file to the data
 * length.
 */
#include "support/AudioFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

TFfmpegRun RunFfmpeg(const QStringList &AArguments)
{
    QProcess process;
    // Merged channels put stderr, where ffmpeg reports, into Output along with stdout.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input comes from the null device, so ffmpeg never waits on the terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"), AArguments);
    TFfmpegRun run;
    // When ffmpeg cannot start or runs over 60 s, the result keeps its default fields.
    if (!process.waitForFinished(60000))
        return run;
    run.Output = process.readAll();
    // After a crash, ExitCode keeps its default value.
    if (process.exitStatus() == QProcess::NormalExit)
        run.ExitCode = process.exitCode();
    return run;
}

bool WriteSineWav(const QString &APath, double ASeconds)
{
    const TFfmpegRun run =
        RunFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                   QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=%1").arg(ASeconds), APath});
    return run.ExitCode == 0 && QFileInfo(APath).size() > 0;
}

namespace {

QByteArray Le(quint32 AValue, int ABytes)
{
    // Four zero bytes receive the little-endian value, and the first ABytes of them are kept. For
    // example, Le(16, 2) gives 0x10 0x00.
    QByteArray bytes(4, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes.left(ABytes);
}

} // namespace

bool WriteSilentWav(const QString &APath, qint64 ADataBytes)
{
    constexpr quint32 Rate = 44100, Channels = 2, BytesPerFrame = Channels * 2;
    // The RIFF size counts everything after its own field: 36 header bytes plus the data. The byte
    // rate is 44100 * 4 = 176400.
    const QByteArray header = "RIFF" + Le(quint32(36 + ADataBytes), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2)
                              + Le(Channels, 2) + Le(Rate, 4) + Le(Rate * BytesPerFrame, 4) + Le(BytesPerFrame, 2)
                              + Le(16, 2) + "data" + Le(quint32(ADataBytes), 4);
    QFile file(APath);
    // resize extends the file with zero bytes, so the data reads as silence without being written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header) == header.size()
           && file.resize(header.size() + ADataBytes);
}
