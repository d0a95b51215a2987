#pragma once

#include "platform/FileKind.h"

#include <QString>

// What stands at a path, as a message names it: "a folder", "a named pipe
// (FIFO)", "a character device", ... Meant for kinds other than a regular file.
QString FileKindWords(Platform::TFileKind AKind);
