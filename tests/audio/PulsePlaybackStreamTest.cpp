#include "audio/PulsePlaybackStream.h"

#include "audio/ByteRing.h"
#include "audio/SoundServerError.h"
#include "support/PulseServerFixture.h"
#include "support/SoundAnalysis.h"
#include "support/UnansweringSoundServer.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

constexpr TPcmFormat Format{};

// AMs of a stereo sine tone of AHz, in the stream's format.
QByteArray Tone(double AHz, int AMs)
{
    const qint64 frames = qint64(AMs) * Format.SampleRate / 1000;
    QByteArray bytes(int(frames * Format.BytesPerFrame()), Qt::Uninitialized);
    auto *samples = reinterpret_cast<int16_t *>(bytes.data());
    for (qint64 i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * AHz * double(i) / Format.SampleRate));
    return bytes;
}

const TPulsePlaybackStream::TQueue Queue{Format.BytesForMs(150), Format.BytesForMs(60)};

// ASound, queued for a stream to take.
std::unique_ptr<TByteRing> Queued(const QByteArray &ASound)
{
    auto ring = std::make_unique<TByteRing>(qMax<qint64>(ASound.size(), 1));
    ring->Write(ASound.constData(), ASound.size());
    return ring;
}

// Takes from ARing; once it is empty, the end when AEnds, else nothing for now.
TPulsePlaybackStream::TPull PullFrom(TByteRing &ARing, bool AEnds)
{
    return [&ARing, AEnds](char *AData, qint64 ABytes, bool) {
        const qint64 given = ARing.Read(AData, ABytes, Format.BytesPerFrame());
        return given == 0 && AEnds ? TPulsePlaybackStream::EndOfSound : given;
    };
}

TPulsePlaybackStream::TPull Nothing()
{
    return [](char *, qint64, bool) { return qint64(0); };
}

} // namespace

using PulsePlaybackStreamTest = TPulseServerFixture;

// The tone reaches the speakers whole, and the drain ends once it has been heard.
TEST_F(PulsePlaybackStreamTest, WhatIsWrittenIsHeardToItsEnd)
{
    const QByteArray tone = Tone(440, 600);
    ASSERT_TRUE(FServer.StartRecording());
    const std::unique_ptr<TByteRing> queued = Queued(tone);
    TPulsePlaybackStream stream(Format, Queue, PullFrom(*queued, true));
    ASSERT_TRUE(WaitUntil([&] { return stream.Drained(); }, 10000)) << stream.Failure().toStdString();
    // By the server's clock all but the output's own last moment has been heard.
    EXPECT_LE(stream.HeardBytes(), tone.size());
    EXPECT_GT(stream.HeardBytes(), tone.size() - Format.BytesForMs(100));
    QTest::qWait(300);
    const std::vector<int16_t> heard = FServer.StopRecording();

    const std::optional<size_t> start = SoundAnalysis::FirstLoudSample(heard, 3000);
    ASSERT_TRUE(start.has_value());
    const size_t length = size_t(TPulseServer::Rate) * 55 / 100;
    EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, *start, *start + length, 100, 2000), 440, 5);
    EXPECT_GT(SoundAnalysis::Rms(heard, *start, *start + length), 5000);
    EXPECT_TRUE(stream.Failure().isEmpty());
    EXPECT_EQ(stream.Underflows(), 0);
}

// A producer that has nothing when the server asks is a dropout, counted by
// the stream and told to the producer at its next call.
TEST_F(PulsePlaybackStreamTest, AProducerFallingBehindIsCountedAsADropout)
{
    const std::unique_ptr<TByteRing> queued = Queued(Tone(440, 200));
    std::atomic<int> toldDry = 0;
    TPulsePlaybackStream stream(Format, Queue, [&](char *AData, qint64 ABytes, bool ARanDry) {
        toldDry += ARanDry ? 1 : 0;
        return queued->Read(AData, ABytes, Format.BytesPerFrame());
    });
    ASSERT_TRUE(WaitUntil([&] { return stream.Underflows() > 0 && toldDry > 0; }, 5000))
        << stream.Underflows() << " underflows, told " << toldDry.load();
    // The stream is still there for sound that comes late.
    EXPECT_TRUE(stream.Failure().isEmpty());
}

// Streams closed with sound queued, a drain on its way or just opened: the
// server's late answers must find nothing freed (the sanitiser builds check),
// each stream leaves the server with its close, and none is heard after it.
TEST_F(PulsePlaybackStreamTest, ClosingWhateverIsOnItsWayLeavesNothingBehind)
{
    const QByteArray tone = Tone(300, 40);
    ASSERT_TRUE(FServer.StartRecording());
    for (int round = 0; round < 30; ++round) {
        const std::unique_ptr<TByteRing> queued = Queued(round % 3 == 0 ? QByteArray() : tone);
        TPulsePlaybackStream stream(Format, {Format.BytesForMs(150), Format.BytesForMs(20)},
                                    PullFrom(*queued, round % 3 == 2));
    }
    const int64_t closedAt = TPulseServer::NowMs();
    QByteArray streams;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return FServer.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
                                 &streams)
                       == 0
                   && streams.trimmed().isEmpty();
        },
        3000))
        << "streams left on the server:\n"
        << streams.constData();
    // What the server played before the last close may still reach the monitor a little later.
    const size_t quietFrom = size_t((closedAt - *FServer.RecordingStartMs() + 150) * TPulseServer::Rate / 1000);
    // The recording comes in chunks: a quarter of a second after that is waited for.
    EXPECT_TRUE(WaitUntil([&] { return FServer.Recorded().size() > quietFrom + TPulseServer::Rate / 4; }, 5000));
    const std::vector<int16_t> heard = FServer.StopRecording();
    ASSERT_GT(heard.size(), quietFrom);
    EXPECT_LT(SoundAnalysis::Rms(heard, quietFrom), 30);
}

TEST_F(PulsePlaybackStreamTest, AServerWithoutOutputsSaysSo)
{
    ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}), 0);
    try {
        TPulsePlaybackStream stream(Format, Queue, Nothing());
        ADD_FAILURE() << "opened a stream";
    } catch (const ESoundServerError &error) {
        EXPECT_STREQ(error.what(), "The sound server has no output device.");
    }
}

class PulseServerUnreachable : public ::testing::TestWithParam<TUnreachableCase>
{
};

// No server, or one that hangs: a clear error in bounded time, never a hang.
TEST_P(PulseServerUnreachable, OpeningFailsWithAClearMessage)
{
    const TUnansweringSoundServer server(GetParam().Listening);
    ASSERT_EQ(server.Listening(), GetParam().Listening);
    QElapsedTimer clock;
    clock.start();
    try {
        TPulsePlaybackStream stream(Format, Queue, Nothing());
        ADD_FAILURE() << "opened a stream";
    } catch (const ESoundServerError &error) {
        EXPECT_STREQ(error.what(), GetParam().Message);
    }
    EXPECT_LT(clock.elapsed(), TPulseClient::AnswerTimeoutMs + 5000);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseServerUnreachable, ::testing::ValuesIn(UnreachableCases), UnreachableCaseName);
