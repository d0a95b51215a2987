#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Real sound files for the tests, made by the installed ffmpeg.

struct TFfmpegRun
{
    int ExitCode = -1;
    QByteArray Output; // standard output and error, merged
};

// Runs ffmpeg with AArguments (no shell) and waits for it.
TFfmpegRun RunFfmpeg(const QStringList &AArguments);

// Writes ASeconds of a sine tone as a WAV file; returns false when ffmpeg failed.
bool WriteSineWav(const QString &APath, double ASeconds);

// Writes a 44.1 kHz 16-bit stereo WAV file of ADataBytes of silence without
// ffmpeg; the silence is a hole in the file where the file system allows one,
// so a file of hundreds of megabytes costs neither time nor disk.
bool WriteSilentWav(const QString &APath, qint64 ADataBytes);
