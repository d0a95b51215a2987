#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A program run to its end: its exit code (-1 when it timed out or crashed) and
// what it wrote.
struct TToolResult
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

inline TToolResult RunProgram(QProcess &AProcess, const QString &AProgram, const QStringList &AArguments,
                              int ATimeoutMs)
{
    AProcess.start(AProgram, AArguments);
    if (!AProcess.waitForFinished(ATimeoutMs)) {
        AProcess.kill();
        AProcess.waitForFinished();
        return {-1, QString(), QStringLiteral("timed out")};
    }
    return {AProcess.exitStatus() == QProcess::NormalExit ? AProcess.exitCode() : -1,
            QString::fromUtf8(AProcess.readAllStandardOutput()), QString::fromUtf8(AProcess.readAllStandardError())};
}

// The environment with the data and settings folders inside AHome ("data", "config").
inline QProcessEnvironment EnvironmentWithHome(const QTemporaryDir &AHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), AHome.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), AHome.filePath(QStringLiteral("config")));
    return environment;
}
