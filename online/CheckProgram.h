#pragma once

#include <QString>

// The update check's own program, which makes the request in a process of its
// own so that the window's process never loads libcurl and the TLS libraries.
// Installed beside the executable; only the tests name another file, as their
// programs live elsewhere in the build tree.
inline constexpr char CheckProgramName[] = "tonara-update-check";

// The program's path: the test's choice, else CheckProgramName beside the
// running executable.
QString CheckProgramPath();
void SetCheckProgramPath(const QString &APath);
