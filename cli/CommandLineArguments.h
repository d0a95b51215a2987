#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A command line that cannot be carried out; what() is the message for the user.
class ECommandLineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raises ECommandLineError with AMessage.
[[noreturn]] void RefuseCommandLine(const QString &AMessage);

// The command line split by the one parser every action shares: every option
// of every action is known to it (a new option gets its row in the table in
// CommandLineArguments.cpp), and each action's options class asks it for what
// concerns that action. Options are named by their long name without dashes.
class TCommandLineArguments
{
public:
    // AArguments without the program name. Raises ECommandLineError for an
    // unknown option or one missing its value.
    explicit TCommandLineArguments(const QStringList &AArguments);

    bool IsSet(const QString &AName) const;
    bool IsAnySet(const QStringList &ANames) const;
    QString Value(const QString &AName) const;
    // The arguments that are no option: the input files.
    QStringList Inputs() const { return FParser.positionalArguments(); }

    // Refuses the first of AOthers that is set: "--OTHER does not go with --AOPTION."
    // with ACause (", or why") added when given.
    void RefuseWith(const QString &AOption, const QStringList &AOthers, const QString &ACause = QString()) const;

private:
    QCommandLineParser FParser;
};
