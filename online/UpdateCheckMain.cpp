// tonara-update-check: the update check's request, made in a process of its
// own so that the window's process never loads libcurl and the TLS libraries.
// The window starts it (online/ChildPost) and kills it when it goes away.
// Exit 0: the reply's text on standard output, in UTF-8. Exit 1: no reply,
// the reason on standard error. Exit 2: not started as the window starts it.
#include "online/CertificateTrust.h"
#include "online/ChildPost.h"
#include "online/EWebRequest.h"
#include "online/FormPost.h"
#include "platform/Pipe.h"
#include "platform/ProcessEnd.h"

#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The fields are a few hundred bytes; a sender that does not stop is cut off here.
constexpr qsizetype MaxInputBytes = 1024 * 1024;

QByteArray ReadInput()
{
    QByteArray input;
    char buffer[4096];
    while (input.size() < MaxInputBytes) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
        if (n > 0)
            input.append(buffer, n);
    }
    return input;
}

int Run(int argc, char *argv[])
{
    const bool trusts = argc == 4 && std::strcmp(argv[2], TrustOption) == 0;
    if (argc != 2 && !trusts) {
        std::fprintf(stderr, "usage: %s HOST[:PORT]/PATH [%s PEM-FILE] < NUL-ended form fields\n", argv[0],
                     TrustOption);
        return 2;
    }
    if (trusts)
        SetCertificateAuthorityFile(QString::fromLocal8Bit(argv[3]));
    try {
        const QString reply = PostWithFallback(QString::fromLocal8Bit(argv[1]), UnpackFields(ReadInput()));
        return Platform::WriteAll(STDOUT_FILENO, reply.toUtf8(), -1) == 0 ? 0 : 1;
    } catch (const EWebRequest &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program ends: without the libraries' exit-time teardown (libcurl
    // and the TLS libraries stay loaded to the end).
    Platform::EndProcess(Run(argc, argv));
}
