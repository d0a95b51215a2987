/*
 * Exercises Platform::TChildProcess, which starts a command line without a shell, together with
 * the TPipe and WriteAll helpers. Most tests go through RunChild, which sends the child's output
 * and error into one pipe, closes the parent's write end, reads to end of file and then waits for
 * the exit code. Other tests check what the child receives and what it leaves behind: its folder,
 * its environment, only descriptors 0 to 2, a new session and nice value, and no leaked descriptor
 * or zombie after a failed start. The rest cover Kill, ending with the starting thread, reaping
 * after the object is gone, and WriteAll's EPIPE and ECANCELED results.
 */
#include "platform/ChildProcess.h"
#include "platform/Pipe.h"
#include "platform/PriorityClass.h"
#include "platform/SystemErrorText.h"
#include "process/ProcessTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace ProcessTest;

namespace {

// Error holds Start's error code, 0 on success; ExitCode and Pid keep -1 after a failed start,
// because RunChild returns before it sets them.
struct TRunResult
{
    int Error = 0;
    QByteArray Output;
    int ExitCode = -1;
    pid_t Pid = -1;
};

// Starts a command line with output and error into one pipe, reads it to the end.
TRunResult RunChild(const QString &ACommandLine, Platform::TChildOptions AOptions = {})
{
    TRunResult result;
    Platform::TPipe out;
    EXPECT_EQ(out.Create(), 0);
    // Output and error share one write end, so their text arrives interleaved in the order the
    // child writes it.
    AOptions.StdOut = AOptions.StdErr = out.WriteEnd();
    Platform::TChildProcess child;
    result.Error = child.Start(ACommandLine, AOptions);
    // Must be closed before reading, or read never sees end of file while this process still holds
    // a writer; it is closed after a failed start too, so no descriptor is left open.
    out.CloseWrite();
    if (result.Error != 0)
        return result;
    result.Pid = child.Pid();
    char buffer[4096];
    ssize_t n;
    // Reads to end of file; an EINTR read loops again and appends nothing, and any other error
    // ends the loop.
    while ((n = read(out.ReadEnd(), buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        result.Output.append(buffer, n > 0 ? n : 0);
    // Waiting after the read reaps the child, so ExitCode then holds its result.
    EXPECT_TRUE(child.WaitForEnd(-1));
    result.ExitCode = child.ExitCode();
    return result;
}

TEST(ChildProcess, PassesArgumentsUnchangedWithoutAShell)
{
    // The line splits into printf, "%s|", 'a, b', $HOME, Müller Café, * and x"y: single quotes do
    // not group, double quotes do, a backslash escapes a quote inside them, and nothing is
    // expanded or globbed, which gives "'a|b'|$HOME|Müller Café|*|x"y|".
    const TRunResult r = RunChild(QStringLiteral("printf \"%s|\" 'a b' \"$HOME\" \"Müller Café\" \"*\" \"x\\\"y\""));
    ASSERT_EQ(r.Error, 0);
    EXPECT_EQ(QString::fromUtf8(r.Output), QStringLiteral("'a|b'|$HOME|Müller Café|*|x\"y|"));
}

TEST(ChildProcess, MergesOutputAndErrorAndReportsTheExitCode)
{
    // The whole script is one double-quoted argument to sh, which is the shell here rather than
    // Start.
    const TRunResult r = RunChild(QStringLiteral("sh -c \"echo out; echo err >&2; exit 3\""));
    ASSERT_EQ(r.Error, 0);
    EXPECT_EQ(r.Output, QByteArray("out\nerr\n"));
    EXPECT_EQ(r.ExitCode, 3);
}

TEST(ChildProcess, ReportsWhyAStartFailed)
{
    QTemporaryDir dir;
    const struct
    {
        QString CommandLine;
        QString Folder;
        int Error;
    } cases[] = {
        {QStringLiteral("no-such-program-tonara"), QString(), ENOENT},
        {QStringLiteral("\"") + dir.path() + QStringLiteral("/missing\""), QString(), ENOENT},
        {QStringLiteral("true"), dir.filePath(QStringLiteral("no-such-folder")), ENOENT},
        {QString(), QString(), ENOENT},
    };
    // Each case fails in a different way (unknown program, missing quoted path, missing working
    // folder, empty command line), and each must report ENOENT without leaving a descriptor open
    // or a zombie behind.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.CommandLine.toStdString() + " in " + c.Folder.toStdString());
        Platform::TChildOptions options;
        options.WorkingFolder = c.Folder;
        const int before = OpenDescriptorCount();
        EXPECT_EQ(RunChild(c.CommandLine, options).Error, c.Error);
        EXPECT_EQ(OpenDescriptorCount(), before);
        EXPECT_FALSE(HasZombieChild());
    }
    EXPECT_EQ(Platform::SystemErrorText(ENOENT), QStringLiteral("No such file or directory"));
}

TEST(ChildProcess, ExecFailureOfAFoundFileComesBackFromTheChild)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-a-program"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x7f"
               "ELF garbage");
    file.close();
    // Owner read and execute only, so the failure cannot be a permission error.
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The file exists and may be executed, so only exec rejects its contents, and that ENOEXEC
    // must be carried back from the child into Start's result.
    EXPECT_EQ(RunChild(QLatin1Char('"') + path + QLatin1Char('"')).Error, ENOEXEC);
}

// The first start of a process, so a sanitizer's one-time warning would show:
// what the child does before exec never reaches our own standard error.
TEST(ChildProcess, StartingLeavesOurStandardErrorAlone)
{
    Platform::TPipe ours;
    ASSERT_EQ(ours.Create(), 0);
    const int savedError = dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    // During the start our standard error goes into a pipe; it is restored and the pipe's write
    // end is closed before the check below.
    dup2(ours.WriteEnd(), STDERR_FILENO);
    const TRunResult r = RunChild(QStringLiteral("sh -c \"echo from the child\""));
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    ours.CloseWrite();
    EXPECT_EQ(r.Output, QByteArray("from the child\n"));
    // Non-blocking, so the check cannot hang: with every writer closed, an empty pipe reads 0
    // bytes, and any byte written during the start would be read instead.
    Platform::SetNonBlocking(ours.ReadEnd());
    char byte;
    EXPECT_EQ(read(ours.ReadEnd(), &byte, 1), 0) << "something was written on our standard error";
}

TEST(ChildProcess, RunsInTheGivenFolder)
{
    QTemporaryDir dir;
    Platform::TChildOptions options;
    options.WorkingFolder = dir.path();
    // encodeName gives the local 8-bit form of the path, which is what pwd prints.
    EXPECT_EQ(RunChild(QStringLiteral("pwd"), options).Output, QFile::encodeName(dir.path()) + "\n");
}

TEST(ChildProcess, AppendsExtraEnvironmentAfterTheInheritedOne)
{
    qputenv("TONARA_INHERITED", "parent");
    const QStringList inherited = QString::fromLocal8Bit(RunChild(HelperCommand({QStringLiteral("env")})).Output)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(inherited.contains(QStringLiteral("TONARA_INHERITED=parent")));

    Platform::TChildOptions options;
    options.ExtraEnvironment = {QStringLiteral("TONARA_EXTRA=é $x"), QStringLiteral("TONARA_INHERITED=child")};
    const QStringList extended =
        QString::fromLocal8Bit(RunChild(HelperCommand({QStringLiteral("env")}), options).Output)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exact equality: the inherited listing followed by both extras in order, so TONARA_INHERITED
    // appears twice with the parent's value first, and "é $x" comes through without expansion.
    EXPECT_EQ(extended, inherited + options.ExtraEnvironment);
    // Unset so that later tests do not inherit the variable.
    qunsetenv("TONARA_INHERITED");
}

TEST(ChildProcess, HandsOverOnlyTheStandardDescriptors)
{
    const int leaked = open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 0);
    // The helper lists the descriptors it has open; only 0, 1 and 2 may appear, even though leaked
    // was open in the parent without close-on-exec.
    const TRunResult r = RunChild(HelperCommand({QStringLiteral("fds")}));
    close(leaked);
    EXPECT_EQ(r.Output, QByteArray("0 1 2\n"));
}

TEST(ChildProcess, StartsInANewSessionWithTheNiceValue)
{
    Platform::TChildOptions options;
    options.NiceValue = Platform::NiceValueOfPriorityClass(Platform::IDLE_PRIORITY_CLASS);
    const TRunResult r = RunChild(QStringLiteral("cat /proc/self/stat"), options);
    // Fields after the command name: state ppid pgrp session ... nice is the 19th field.
    const QList<QByteArray> fields = r.Output.mid(r.Output.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 17);
    // A session id equal to the child's pid means the child leads a session of its own.
    EXPECT_EQ(fields[3].toInt(), r.Pid) << "session id";
    EXPECT_EQ(fields[16].toInt(), 19) << "nice";

    const TRunResult plain = RunChild(QStringLiteral("cat /proc/self/stat"));
    // Without NiceValue the child keeps this process's own nice value.
    EXPECT_EQ(plain.Output.mid(plain.Output.lastIndexOf(')') + 2).split(' ')[16].toInt(), getpriority(PRIO_PROCESS, 0));
}

TEST(ChildProcess, PriorityClassesMapToNiceValues)
{
    using namespace Platform;
    EXPECT_EQ(NiceValueOfPriorityClass(NORMAL_PRIORITY_CLASS), std::nullopt);
    // 0 maps to nullopt like the normal class, which leaves the nice value unchanged.
    EXPECT_EQ(NiceValueOfPriorityClass(0), std::nullopt);
    EXPECT_EQ(NiceValueOfPriorityClass(IDLE_PRIORITY_CLASS), 19);
    // An extra 0x10 bit beside the class still maps to 10.
    EXPECT_EQ(NiceValueOfPriorityClass(BELOW_NORMAL_PRIORITY_CLASS | 0x10), 10);
    EXPECT_EQ(NiceValueOfPriorityClass(ABOVE_NORMAL_PRIORITY_CLASS), -5);
    EXPECT_EQ(NiceValueOfPriorityClass(HIGH_PRIORITY_CLASS), -10);
    EXPECT_EQ(NiceValueOfPriorityClass(REALTIME_PRIORITY_CLASS), -20);
}

TEST(ChildProcess, KillEndsTheChildWithExitCodeZeroAndOtherSignalsDoNot)
{
    Platform::TChildProcess child;
    ASSERT_EQ(child.Start(QStringLiteral("sleep 30"), {}), 0);
    // While sleep runs, both TryReap and a zero-length wait must report the child as not ended.
    EXPECT_FALSE(child.TryReap());
    EXPECT_FALSE(child.WaitForEnd(0));
    EXPECT_TRUE(child.Kill());
    EXPECT_TRUE(child.WaitForEnd(5000));
    EXPECT_EQ(child.ExitCode(), 0);

    // A child ended by a signal other than through Kill reports 128 plus the signal, which is 128
    // + 15 = 143 for SIGTERM.
    EXPECT_EQ(RunChild(QStringLiteral("sh -c \"kill -TERM $$\"")).ExitCode, 128 + SIGTERM);
}

// A helper asked to end with its starter goes as soon as the starting thread
// does (as when the whole program is killed); others live on.
TEST(ChildProcess, AChildEndsWithItsStarterOnlyWhenAsked)
{
    for (const bool endWithStarter : {true, false}) {
        Platform::TChildProcess child;
        Platform::TChildOptions options;
        options.EndWithStarter = endWithStarter;
        int started = -1;
        // Start runs on a thread that is joined at once, so the starting thread has already ended
        // when the wait begins.
        std::thread([&] { started = child.Start(QStringLiteral("sleep 30"), options); }).join();
        ASSERT_EQ(started, 0);
        // With EndWithStarter the child must end within 5 s by SIGKILL (128 + 9 = 137); without it
        // the child must still be running after 300 ms and is then ended by Kill.
        EXPECT_EQ(child.WaitForEnd(endWithStarter ? 5000 : 300), endWithStarter);
        if (endWithStarter) {
            EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
        } else {
            EXPECT_TRUE(child.Kill());
            EXPECT_TRUE(child.WaitForEnd(5000));
        }
    }
}

TEST(ChildProcess, AChildGivenUpWhileRunningIsStillReaped)
{
    Platform::TPipe in;
    ASSERT_EQ(in.Create(), 0);
    Platform::TChildOptions options;
    options.StdIn = in.ReadEnd();
    pid_t pid;
    {
        Platform::TChildProcess child;
        ASSERT_EQ(child.Start(QStringLiteral("cat"), options), 0);
        pid = child.Pid();
        // The parent's read end is closed, so cat is left holding the only copy.
        in.CloseRead();
    }
    // The TChildProcess object is gone, but cat still runs.
    EXPECT_EQ(kill(pid, 0), 0) << "still running";
    in.CloseWrite(); // cat sees the end of its input and exits
    // kill(pid, 0) still succeeds on a zombie, so ESRCH shows that the process was reaped and not
    // just ended.
    EXPECT_TRUE(WaitUntil([pid] { return kill(pid, 0) != 0 && errno == ESRCH; }));
    EXPECT_FALSE(HasZombieChild());
}

TEST(Pipe, WriteAllReportsAReaderThatWentAwayAndCanBeAborted)
{
    Platform::TPipe pipe;
    ASSERT_EQ(pipe.Create(), 0);
    Platform::SetNonBlocking(pipe.WriteEnd());
    Platform::TPipe abort;
    ASSERT_EQ(abort.Create(), 0);
    // One byte written makes the abort descriptor readable from the start.
    ASSERT_EQ(write(abort.WriteEnd(), "x", 1), 1);
    // More than the pipe holds and nobody reads: the abort descriptor ends the wait.
    EXPECT_EQ(Platform::WriteAll(pipe.WriteEnd(), QByteArray(1 << 20, 'a'), abort.ReadEnd()), ECANCELED);
    pipe.CloseRead();
    // With the only read end closed the write fails with EPIPE; the abort descriptor is still
    // readable, yet the write's error is what gets reported.
    EXPECT_EQ(Platform::WriteAll(pipe.WriteEnd(), QByteArray("dir\r\n"), abort.ReadEnd()), EPIPE);
}

} // namespace
