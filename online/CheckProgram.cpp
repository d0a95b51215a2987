#include "online/CheckProgram.h"

#include "platform/ExecutableFolder.h"

#include <mutex>

namespace {

std::mutex &ProgramMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString &ChosenProgram()
{
    static QString program;
    return program;
}

} // namespace

void SetCheckProgramPath(const QString &APath)
{
    const std::lock_guard lock(ProgramMutex());
    ChosenProgram() = APath;
}

QString CheckProgramPath()
{
    {
        const std::lock_guard lock(ProgramMutex());
        if (!ChosenProgram().isEmpty())
            return ChosenProgram();
    }
    return Platform::ExecutableFolder() + QLatin1String(CheckProgramName);
}
