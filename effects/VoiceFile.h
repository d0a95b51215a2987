#pragma once

#include "effects/Voice.h"

#include <QByteArray>
#include <QString>

// A voice as a small text file (UTF-8, one "key=value" a line):
//
//   Tonara voice 1
//   pitch=-4
//   formant=keep
//   denoise=light
//   gain=2.5
//   effect=Custom
//   rate=12
//   tempo=2
//
// The first line names the format and its version. Blank lines and lines
// starting with '#' are ignored, blanks around keys and values too. A key
// left out keeps its default (no pitch shift, formant keep, denoise off, gain
// 0, no effect, rate 10, tempo 2). Unknown keys, a key given twice, a newer
// version, and rate or tempo with an effect other than "Custom" are refused:
// a voice that would sound other than it was made to is no voice at all.
namespace VoiceFile {

// The file's text for AVoice.
QByteArray Text(const TVoice &AVoice);

// The voice ATtext holds; raises EVoiceError naming the line at fault.
TVoice Parse(const QByteArray &AText);

// Reads APath; raises EVoiceError with the file's name and what is wrong.
TVoice Read(const QString &APath);

// Writes AVoice to APath, whole or not at all; raises EVoiceError when it cannot.
void Write(const QString &APath, const TVoice &AVoice);

} // namespace VoiceFile
