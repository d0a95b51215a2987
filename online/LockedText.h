#pragma once

#include <QString>
#include <mutex>

// A text that one thread sets and others read: a choice the tests make for a
// check running on its own thread. Constant-initialised (constinit), so a
// global one is ready before any other code runs.
class TLockedText
{
public:
    void Set(const QString &AText)
    {
        const std::lock_guard lock(FMutex);
        FText = AText;
    }
    QString Get() const
    {
        const std::lock_guard lock(FMutex);
        return FText;
    }

private:
    mutable std::mutex FMutex;
    QString FText;
};
