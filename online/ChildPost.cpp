#include "online/ChildPost.h"

#include "online/CertificateTrust.h"
#include "online/CheckProgram.h"
#include "online/EWebRequest.h"
#include "online/EasyPost.h"
#include "platform/ChildProcess.h"
#include "platform/Pipe.h"
#include "platform/WaitForAny.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <unistd.h>

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Two attempts of at most 6 s each (FormPost), and the program's own start.
constexpr milliseconds LongestRun{15000};
// The reply re-encoded as UTF-8: a byte the charset cannot decode becomes a
// replacement character of three bytes.
constexpr qsizetype MaxOutputBytes = 3 * TEasyPost::MaxReplyBytes;
// How long a wait lasts at most before it looks at the stop request again.
constexpr int StopPollMs = 50;
// The program's reason for a failure is one line; more is not kept.
constexpr qsizetype MaxReasonBytes = 1024;

// Kills and reaps the child on every way out, so that none lingers.
class TChildGuard
{
public:
    explicit TChildGuard(Platform::TChildProcess &AChild)
        : FChild(AChild)
    {}
    ~TChildGuard() { FChild.KillAndReap(); }
    TChildGuard(const TChildGuard &) = delete;
    TChildGuard &operator=(const TChildGuard &) = delete;

private:
    Platform::TChildProcess &FChild;
};

int RemainingMs(steady_clock::time_point ADeadline)
{
    const auto left = std::chrono::ceil<milliseconds>(ADeadline - steady_clock::now());
    return static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
}

QStringList ProgramArguments(const QString &AAddress)
{
    QStringList arguments{CheckProgramPath(), AAddress};
    const QString trusted = CertificateAuthorityFile();
    if (!trusted.isEmpty())
        arguments << QLatin1String(TrustOption) << trusted;
    return arguments;
}

// Waits until AFd is readable (or hung up). Raises when AStop is requested
// first, seen within one short wait as the form post sees it, or when the
// time runs out.
void WaitReadable(int AFd, steady_clock::time_point ADeadline, const std::stop_token &AStop)
{
    for (;;) {
        if (AStop.stop_requested())
            throw EWebRequest("stopped before the reply was complete");
        const int left = RemainingMs(ADeadline);
        if (left == 0)
            throw EWebRequest("no reply within " + std::to_string(LongestRun.count()) + " ms");
        if (Platform::WaitForAny({AFd}, std::min(left, StopPollMs)) == 0)
            return;
    }
}

// Reads the child's output to its end, no more than the cap.
QByteArray ReadOutput(int AOutputFd, steady_clock::time_point ADeadline, const std::stop_token &AStop)
{
    QByteArray output;
    char buffer[16384];
    for (;;) {
        WaitReadable(AOutputFd, ADeadline, AStop);
        const ssize_t n = read(AOutputFd, buffer, sizeof buffer);
        if (n == 0)
            return output;
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            throw EWebRequest(std::string("reading the reply: ") + std::strerror(errno));
        if (n > 0 && output.size() + n > MaxOutputBytes)
            throw EWebRequest("the reply is too long");
        if (n > 0)
            output.append(buffer, n);
    }
}

// What the program said about its failure: written before it ended, so it
// waits in the pipe.
std::string Reason(int AErrorFd)
{
    char buffer[MaxReasonBytes];
    const ssize_t n = read(AErrorFd, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n).trimmed().toStdString() : std::string("no reason given");
}

} // namespace

QByteArray PackFields(const QStringList &AFields)
{
    QByteArray packed;
    for (const QString &field : AFields)
        packed += field.toUtf8() + '\0';
    return packed;
}

QStringList UnpackFields(const QByteArray &AData)
{
    QStringList fields;
    for (const QByteArray &field : AData.split('\0'))
        fields += QString::fromUtf8(field);
    fields.removeLast(); // after the last NUL: nothing, or a field that was cut short
    return fields;
}

QString PostWithFallbackInChild(const QString &AAddress, const QStringList &AFields, std::stop_token AStop)
{
    const steady_clock::time_point deadline = steady_clock::now() + LongestRun;
    Platform::TPipe input;
    Platform::TPipe output;
    Platform::TPipe errors;
    if (input.Create() != 0 || output.Create() != 0 || errors.Create() != 0)
        throw EWebRequest("no pipe for the update check's program");
    Platform::TChildOptions options;
    options.StdIn = input.ReadEnd();
    options.StdOut = output.WriteEnd();
    options.StdErr = errors.WriteEnd();
    // Killed with the window too, not only when the window lets it go.
    options.EndWithStarter = true;
    Platform::TChildProcess child;
    const TChildGuard guard(child);
    const int started = child.Start(ProgramArguments(AAddress), options);
    // Our copies of the child's ends must go, or the reads below never see the end.
    input.CloseRead();
    output.CloseWrite();
    errors.CloseWrite();
    if (started != 0)
        throw EWebRequest("the update check's program did not start: " + std::string(std::strerror(started)));

    Platform::SetNonBlocking(input.WriteEnd());
    // The fields fit in the pipe's buffer; a program that has ended ends the
    // write, and its exit below tells how.
    Platform::WriteAll(input.WriteEnd(), PackFields(AFields), child.PidFd());
    input.CloseWrite();
    Platform::SetNonBlocking(output.ReadEnd());
    const QByteArray reply = ReadOutput(output.ReadEnd(), deadline, AStop);
    // Its output closes as it ends; a stop or the time limit still ends the wait.
    WaitReadable(child.PidFd(), deadline, AStop);
    if (!child.TryReap())
        throw EWebRequest("the update check's program did not end");
    if (child.ExitCode() != 0) {
        Platform::SetNonBlocking(errors.ReadEnd());
        throw EWebRequest("the update check's program failed (" + std::to_string(child.ExitCode())
                          + "): " + Reason(errors.ReadEnd()));
    }
    return QString::fromUtf8(reply);
}
