#pragma once

#include "online/CheckProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <csignal>
#include <sys/types.h>

// The update check's program among this process's children, from /proc: what a
// test kills, or waits to see gone.
inline QList<pid_t> CheckChildren()
{
    QList<pid_t> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(pid.trimmed())));
            if (!pid.trimmed().isEmpty()
                && QFileInfo(exe.symLinkTarget()).fileName() == QLatin1String(CheckProgramName))
                found += static_cast<pid_t>(pid.trimmed().toInt());
        }
    }
    return found;
}

// Gone for good: ended and reaped (a zombie would still answer).
inline bool ProcessGone(pid_t APid)
{
    return kill(APid, 0) != 0;
}
