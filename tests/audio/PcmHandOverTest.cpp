#include "audio/ByteRing.h"
#include "audio/PcmFormat.h"
#include "audio/PcmPipeSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

// The hand-over between a producer's thread and the sound server's thread,
// which takes what it plays without waiting: run under ThreadSanitizer too.

TEST(ByteRing, WrapsAroundKeepingTheOrderAndTakesWholeUnits)
{
    TByteRing ring(10);
    EXPECT_EQ(ring.Write("abcdefg", 7), 7);
    char taken[16] = {};
    EXPECT_EQ(ring.Read(taken, 5), 5);
    EXPECT_EQ(std::string(taken, 5), "abcde");
    // Eight fit, across the end of the storage; the rest is refused.
    EXPECT_EQ(ring.Write("hijklmnopq", 10), 8);
    EXPECT_EQ(ring.Room(), 0);
    // Whole units of four only: two of them out of ten bytes.
    EXPECT_EQ(ring.Read(taken, 16, 4), 8);
    EXPECT_EQ(std::string(taken, 8), "fghijklm");
    EXPECT_EQ(ring.Size(), 2);
    ring.Clear();
    EXPECT_EQ(ring.Read(taken, 16), 0);
    EXPECT_EQ(ring.Room(), 10);
    // Nothing, as an empty vector gives it (under UBSan a null source was an error).
    const std::vector<char> none;
    EXPECT_EQ(ring.Write(none.data(), 0), 0);
    EXPECT_EQ(ring.Size(), 0);
}

// Every byte arrives once and in order while both ends run at once, the
// buffer now full, now empty.
TEST(ByteRing, AProducerAndAConsumerThreadHandOverEveryByteInOrder)
{
    constexpr int Total = 1 << 20;
    TByteRing ring(4096);
    std::thread producer([&ring] {
        std::vector<char> chunk(1500);
        for (int sent = 0; sent < Total;) {
            const int count = std::min<int>(int(chunk.size()) - sent % 7, Total - sent);
            for (int i = 0; i < count; ++i)
                chunk[size_t(i)] = char((sent + i) % 251);
            int written = 0;
            while (written < count) {
                written += int(ring.Write(chunk.data() + written, count - written));
                if (written < count)
                    std::this_thread::yield();
            }
            sent += count;
        }
    });
    std::vector<char> taken(1024);
    int received = 0;
    bool inOrder = true;
    while (received < Total) {
        const auto count = int(ring.Read(taken.data(), qint64(taken.size()), 4));
        for (int i = 0; i < count; ++i)
            inOrder = inOrder && taken[size_t(i)] == char((received + i) % 251);
        received += count;
        if (count == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.Size(), 0);
}

// ffmpeg's output is read ahead into a small buffer on the source's thread
// while another thread takes from it, as the sound server's does.
TEST(PcmPipeSource, AnotherThreadTakesAllTheChildWroteWhileItIsRead)
{
    const TPcmFormat format;
    TPcmPipeSource source(format.BytesForMs(50));
    QStringList arguments{QStringLiteral("ffmpeg"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
                          QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2")};
    arguments << format.FfmpegArguments() << QStringLiteral("pipe:1");
    ASSERT_EQ(source.Start(arguments), 0);
    qint64 taken = 0;
    std::thread consumer([&] {
        std::vector<char> buffer(size_t(format.BytesForMs(10)));
        while (!source.OutputEnded() || source.Available() > 0) {
            const qint64 count = source.Read(buffer.data(), qint64(buffer.size()), format.BytesPerFrame());
            taken += count;
            if (count == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    consumer.join();
    // The child closed its output on its way out: reaped within moments.
    for (int wait = 0; wait < 500 && !source.Ended(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(source.Ended());
    EXPECT_EQ(source.ExitCode(), 0) << source.ErrorText().toStdString();
    EXPECT_EQ(taken, format.BytesForMs(2000));
}
