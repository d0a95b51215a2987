/*
 * Stores a test's chosen program path behind a lock; CheckProgramPath falls back to
 * CheckProgramName in the executable's folder when none is set.
 */
#include "online/CheckProgram.h"

#include "online/LockedText.h"
#include "platform/ExecutableFolder.h"

namespace {

constinit TLockedText ChosenProgram;

} // namespace

void SetCheckProgramPath(const QString &APath)
{
    ChosenProgram.Set(APath);
}

QString CheckProgramPath()
{
    const QString chosen = ChosenProgram.Get();
    return chosen.isEmpty() ? Platform::ExecutableFolder() + QLatin1String(CheckProgramName) : chosen;
}
