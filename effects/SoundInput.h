#pragma once

#include <QString>

// What may be read as a sound input. Something that exists but is no regular
// file once links are followed is refused before any work starts: a named pipe
// or a device would keep the reader waiting for ever, a folder holds no sound.

// Why AInput cannot be read, as a sentence naming it and what it is; empty when
// it is a regular file, and also when it is missing or cannot be looked at:
// the reader's own error says that better.
QString SoundInputRefusal(const QString &AInput);
