/*
 * Builds ffmpeg's output options from the sample rate and channel count, in decimal.
 */
#include "audio/PcmFormat.h"

QStringList TPcmFormat::FfmpegArguments() const
{
    return {QStringLiteral("-f"),  QStringLiteral("s16le"),   QStringLiteral("-ar"),
            QString::number(SampleRate), QStringLiteral("-ac"), QString::number(Channels)};
}
