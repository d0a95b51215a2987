/*
 * Tests TLocalSocket over Unix-domain stream sockets. Connecting where no listener exists must
 * fail quickly. Reads return at most the count asked for and report the peer's close. A write to a
 * peer that never reads must stop at its time limit. TPair makes two connected ends with
 * socketpair and hands one descriptor to each TLocalSocket, and the tests then use the two as
 * peers.
 */
#include "platform/LocalSocket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Platform::TLocalSocket;

namespace {

// Two connected ends, each owned by a TLocalSocket.
struct TPair
{
    TPair()
    {
        int ends[2];
        // SOCK_CLOEXEC keeps these ends from being inherited by any child process the program
        // starts.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        A = std::make_unique<TLocalSocket>(ends[0]);
        B = std::make_unique<TLocalSocket>(ends[1]);
    }
    std::unique_ptr<TLocalSocket> A;
    std::unique_ptr<TLocalSocket> B;
};

} // namespace

TEST(LocalSocket, ConnectingWhereNobodyListensFailsAtOnce)
{
    QTemporaryDir folder;
    const QByteArray stale = QFile::encodeName(folder.filePath(QStringLiteral("stale")));
    // A socket file whose listener is gone, as a killed program leaves it.
    {
        // Binding creates the socket file. Closing without listen leaves the file in place with
        // nobody accepting on it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, stale.constData(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    // The three paths are a stale socket file, a path that does not exist, and an empty path. Each
    // must fail in under 1000 ms despite the 2000 ms allowance, so the refusal is immediate rather
    // than a timeout.
    for (const QByteArray &path : {stale, QFile::encodeName(folder.filePath(QStringLiteral("none"))), QByteArray()}) {
        TLocalSocket socket;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(socket.Connect(path, 2000)) << path.constData();
        EXPECT_LT(clock.elapsed(), 1000) << path.constData();
        EXPECT_FALSE(socket.IsOpen());
    }
}

TEST(LocalSocket, ReadsWhatCameAndThenTheClose)
{
    TPair pair;
    EXPECT_FALSE(pair.B->WaitForRead(50)) << "nothing was sent";
    // The explicit length of 7 carries the embedded zero byte through.
    ASSERT_TRUE(pair.A->Write(QByteArray("abc\0def", 7), 1000));
    ASSERT_TRUE(pair.B->WaitForRead(1000));
    // Preset to true so that the following check shows ReadAvailable itself clears it.
    bool closed = true;
    EXPECT_EQ(pair.B->ReadAvailable(4, closed), QByteArray("abc\0", 4)) << "at most what was asked";
    EXPECT_FALSE(closed);
    EXPECT_EQ(pair.B->ReadAvailable(100, closed), QByteArray("def"));
    EXPECT_FALSE(closed);
    pair.A->Close();
    EXPECT_TRUE(pair.B->WaitForClose(1000));
    // After the peer closes, an empty result together with closed set to true marks the end of the
    // stream.
    EXPECT_EQ(pair.B->ReadAvailable(100, closed), QByteArray());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(pair.B->Write("x", 1000)) << "the other end is gone";
}

TEST(LocalSocket, WritingToAnEndThatNeverReadsGivesUpAtTheLimit)
{
    TPair pair;
    // 8 << 20 is 8 MiB; nothing reads B, so Write cannot hand all of it over.
    const QByteArray lot(8 << 20, 'x');
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(pair.A->Write(lot, 300));
    // At least 250 ms against the 300 ms limit shows Write waited instead of failing at once, and
    // the 3000 ms bound shows it gave up.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(pair.B->WaitForClose(100)) << "the writer's end is still open";
}
