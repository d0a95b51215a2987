#include "gui/MediaPlayer.h"
#include "support/AudioFiles.h"
#include "support/SharedPulseServer.h"
#include "support/SoundAnalysis.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TNotifyValue = TMediaPlayer::TNotifyValue;

namespace {

// Long enough that an instant "end" cannot pass for real playback.
constexpr double SoundSeconds = 1.0;
constexpr qint64 MinPlayMs = 900;
constexpr int NotifyTimeoutMs = 15000;
constexpr int Rate = TPulseServer::Rate;
// What the server played reaches its monitor's recording this much later at most.
constexpr int MonitorDelayMs = 150;

// The processes whose descriptors count for this process: itself and its children.
QStringList OwnProcesses()
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    QStringList processes{self};
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            processes << pid;
    }
    return processes;
}

// Whether this process or a child of it holds a descriptor on APath.
bool IsHeldOpen(const QString &APath)
{
    const QString target = QFileInfo(APath).canonicalFilePath();
    for (const QString &pid : OwnProcesses()) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == target)
                return true;
    }
    return false;
}

TNotifyValue NotifyAt(const QSignalSpy &ASpy, int AIndex)
{
    return ASpy.at(AIndex).at(0).value<TNotifyValue>();
}

bool WaitForNotifies(QSignalSpy &ASpy, int ACount)
{
    while (ASpy.count() < ACount)
        if (!ASpy.wait(NotifyTimeoutMs))
            return false;
    return true;
}

class MediaPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TSharedPulseServer::Server)
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(Server().IsRunning()) << Server().Error().toStdString();
        ASSERT_TRUE(FDir.isValid());
        // A name with blanks, quotes, '$', '#', '%' and non-ASCII letters.
        FSound = FDir.filePath(QStringLiteral("tön 'a' \"b\" $x #1 %20.wav"));
        ASSERT_TRUE(WriteSineWav(FSound, SoundSeconds));
        FPlayer.SetFileName(FSound);
    }

    void TearDown() override
    {
        if (FRecording)
            Server().StopRecording();
    }

    static TPulseServer &Server() { return *TSharedPulseServer::Server; }

    // The speakers are recorded from now on, for the rest of the test.
    void Record()
    {
        ASSERT_TRUE(Server().StartRecording());
        FRecording = true;
    }

    // The recording's sample heard at AMs (TPulseServer::NowMs).
    static size_t SampleAt(int64_t AMs) { return size_t((AMs - *Server().RecordingStartMs()) * Rate / 1000); }

    // What the speakers got from AMs until a moment after now: the recording
    // is read in chunks, so it is waited for until it is there.
    static std::vector<int16_t> HeardSince(int64_t AMs)
    {
        QTest::qWait(MonitorDelayMs);
        const size_t until = SampleAt(TPulseServer::NowMs());
        EXPECT_TRUE(WaitUntil([&] { return Server().Recorded().size() >= until; }, 5000))
            << "the recording fell behind";
        const std::vector<int16_t> heard = Server().Recorded();
        const size_t from = std::min(SampleAt(AMs), heard.size());
        return {heard.begin() + qsizetype(from), heard.end()};
    }

    // Plays from the start; the play must end by itself, as late as a real
    // play does, and the speakers get the whole tone, from its start, once.
    void ExpectPlaysToItsEnd(int ANotifyCount)
    {
        if (!FRecording) {
            ASSERT_NO_FATAL_FAILURE(Record());
        }
        const int64_t playedAt = TPulseServer::NowMs();
        QElapsedTimer timer;
        timer.start();
        FPlayer.Play();
        EXPECT_TRUE(FPlayer.IsPlaying());
        EXPECT_TRUE(WaitForNotifies(FSpy, ANotifyCount));
        const qint64 took = timer.elapsed();
        ASSERT_EQ(FSpy.count(), ANotifyCount);
        EXPECT_EQ(NotifyAt(FSpy, ANotifyCount - 1), TNotifyValue::Successful);
        EXPECT_GE(took, MinPlayMs);
        EXPECT_FALSE(FPlayer.IsPlaying());

        const std::vector<int16_t> heard = HeardSince(playedAt);
        const std::optional<size_t> first = SoundAnalysis::FirstLoudSample(heard);
        ASSERT_TRUE(first.has_value()) << "nothing was heard";
        // Pauses of a busy machine left out; a play it replaced may still be
        // heard for the monitor's delay before it.
        const double seconds = double(SoundAnalysis::SoundingSamples(heard)) / Rate;
        EXPECT_GT(seconds, SoundSeconds - 0.1);
        EXPECT_LT(seconds, SoundSeconds + MonitorDelayMs / 1000.0 + 0.1);
        EXPECT_NEAR(SoundAnalysis::DominantFrequency(heard, *first, *first + Rate / 2), 440, 5);
    }

    // Nothing reaches the speakers after AMs.
    static void ExpectQuietSince(int64_t AMs)
    {
        const std::vector<int16_t> heard = HeardSince(AMs + MonitorDelayMs);
        EXPECT_LT(SoundAnalysis::Rms(heard), 30);
    }

    QTemporaryDir FDir;
    QString FSound;
    bool FRecording = false;
    TMediaPlayer FPlayer;
    QSignalSpy FSpy{&FPlayer, &TMediaPlayer::Notify};
};

} // namespace

TEST_F(MediaPlayerTest, PlaysToItsEndInRealTimeAndAgainFromTheStart)
{
    FPlayer.Open();
    ASSERT_TRUE(FPlayer.IsOpen());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ExpectPlaysToItsEnd(round);
    }
}

TEST_F(MediaPlayerTest, StopInterruptsThePlayWhichNotifiesAborted)
{
    ASSERT_NO_FATAL_FAILURE(Record());
    FPlayer.Open();
    FPlayer.Play();
    QTest::qWait(250);
    ASSERT_TRUE(FPlayer.IsPlaying());
    FPlayer.Stop();
    const int64_t stoppedAt = TPulseServer::NowMs();
    EXPECT_FALSE(FPlayer.IsPlaying());
    EXPECT_EQ(FSpy.count(), 0) << "the notification comes through the event loop, after Stop";
    ASSERT_TRUE(WaitForNotifies(FSpy, 1));
    EXPECT_EQ(NotifyAt(FSpy, 0), TNotifyValue::Aborted);

    // The stopped play never reports an end of its own, and is not heard on.
    EXPECT_FALSE(FSpy.wait(1500));
    ExpectQuietSince(stoppedAt);

    // Playing again starts from the beginning, not where it stopped.
    ExpectPlaysToItsEnd(2);
}

TEST_F(MediaPlayerTest, PlayWhilePlayingSupersedesTheFirstPlay)
{
    ASSERT_NO_FATAL_FAILURE(Record());
    FPlayer.Open();
    FPlayer.Play();
    QTest::qWait(250);
    ExpectPlaysToItsEnd(2);
    EXPECT_EQ(NotifyAt(FSpy, 0), TNotifyValue::Superseded);
}

TEST_F(MediaPlayerTest, CloseAbortsThePlayAndReleasesTheFile)
{
    // Longer than the player decodes ahead, so the file is still being read.
    ASSERT_TRUE(WriteSineWav(FSound, 20.0));
    FPlayer.Open();
    FPlayer.Play();
    const QDeadlineTimer deadline(5000);
    while (!IsHeldOpen(FSound) && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(IsHeldOpen(FSound)) << "the check below would prove nothing";
    ASSERT_NO_FATAL_FAILURE(Record());

    FPlayer.Close();
    const int64_t closedAt = TPulseServer::NowMs();
    ExpectQuietSince(closedAt);
    EXPECT_FALSE(FPlayer.IsOpen());
    EXPECT_FALSE(FPlayer.IsPlaying());
    EXPECT_FALSE(IsHeldOpen(FSound));
    ASSERT_TRUE(WaitForNotifies(FSpy, 1));
    EXPECT_EQ(NotifyAt(FSpy, 0), TNotifyValue::Aborted);
    EXPECT_THROW(FPlayer.Play(), EMediaPlayerError);

    FPlayer.Close();
    FPlayer.Stop();
    EXPECT_FALSE(FSpy.wait(200));
    EXPECT_EQ(FSpy.count(), 1);
}

TEST(MediaPlayer, CloseAndStopWithNothingOpenDoNothing)
{
    TMediaPlayer player;
    QSignalSpy spy(&player, &TMediaPlayer::Notify);
    EXPECT_NO_THROW(player.Close());
    EXPECT_NO_THROW(player.Close());
    EXPECT_NO_THROW(player.Stop());
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_THROW(player.Play(), EMediaPlayerError);
    EXPECT_FALSE(spy.wait(100));
}

TEST(MediaPlayer, SoundWithoutSamplesStillNotifiesItsEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("silence.wav"));
    // This filter chain makes ffmpeg write a bare header and no samples.
    ASSERT_EQ(RunFfmpeg({QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=d=1"), QStringLiteral("-af"),
                         QStringLiteral("asetrate=44100*1,aresample=44100,atempo=100"), path})
                  .ExitCode,
              0);
    TMediaPlayer player;
    QSignalSpy spy(&player, &TMediaPlayer::Notify);
    player.SetFileName(path);
    player.Open();
    player.Play();
    ASSERT_TRUE(WaitForNotifies(spy, 1));
    EXPECT_EQ(NotifyAt(spy, 0), TNotifyValue::Successful);
    EXPECT_FALSE(player.IsPlaying());
}

namespace {

struct TBadFile
{
    const char *Name;
    void (*Make)(const QString &APath, const QString &AGoodSound);
    // No file at all is refused by Open; a file that is no sound by its play.
    bool RefusedByOpen;
};

void PrintTo(const TBadFile &AFile, std::ostream *AStream)
{
    *AStream << AFile.Name;
}

void WriteBytes(const QString &APath, const QByteArray &ABytes)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

QByteArray NoiseBytes()
{
    QByteArray bytes;
    quint32 x = 12345;
    for (int i = 0; i < 8000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.append(char(x >> 24));
    }
    return bytes;
}

const TBadFile BadFiles[] = {
    {"Missing", [](const QString &, const QString &) {}, true},
    {"Directory", [](const QString &APath, const QString &) { QDir().mkpath(APath); }, true},
    {"Text", [](const QString &APath, const QString &) { WriteBytes(APath, "this is no sound\n"); }, false},
    {"Noise", [](const QString &APath, const QString &) { WriteBytes(APath, NoiseBytes()); }, false},
    {"HeaderCutShort",
     [](const QString &APath, const QString &AGood) {
         QFile good(AGood);
         ASSERT_TRUE(good.open(QIODevice::ReadOnly));
         WriteBytes(APath, good.read(30));
     },
     false},
};

class MediaPlayerOpenFailure : public MediaPlayerTest, public ::testing::WithParamInterface<TBadFile>
{};

} // namespace

TEST_P(MediaPlayerOpenFailure, IsRefusedWithAnErrorNamingTheFile)
{
    const QString bad = FDir.filePath(QStringLiteral("bad ü.wav"));
    GetParam().Make(bad, FSound);
    FPlayer.SetFileName(bad);
    QString why;
    if (GetParam().RefusedByOpen) {
        try {
            FPlayer.Open();
            FAIL() << "Open accepted a bad file";
        } catch (const EMediaPlayerError &error) {
            why = QString::fromUtf8(error.what());
        }
        EXPECT_FALSE(FPlayer.IsOpen());
        EXPECT_THROW(FPlayer.Play(), EMediaPlayerError);
    } else {
        FPlayer.Open();
        FPlayer.Play();
        ASSERT_TRUE(WaitForNotifies(FSpy, 1));
        EXPECT_EQ(NotifyAt(FSpy, 0), TNotifyValue::Failure);
        why = FPlayer.ErrorText();
    }
    EXPECT_TRUE(why.contains(bad)) << why.toStdString();
    EXPECT_FALSE(FPlayer.IsPlaying());

    // The player is usable again for a good file.
    FPlayer.SetFileName(FSound);
    EXPECT_NO_THROW(FPlayer.Open());
    ExpectPlaysToItsEnd(int(FSpy.count()) + 1);
}

// Opening checks the file and returns: nothing else runs meanwhile, as it
// would in an event loop served while a second ffmpeg looks at the file.
TEST_F(MediaPlayerTest, OpenServesNoEventsOnItsWay)
{
    bool served = false;
    QMetaObject::invokeMethod(
        qApp, [&served] { served = true; }, Qt::QueuedConnection);
    FPlayer.Open();
    EXPECT_FALSE(served);
    QCoreApplication::processEvents();
    EXPECT_TRUE(served);
}

INSTANTIATE_TEST_SUITE_P(BadFiles, MediaPlayerOpenFailure, ::testing::ValuesIn(BadFiles),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST(MediaPlayer, OpenWithoutFileNameRaisesAnError)
{
    TMediaPlayer player;
    EXPECT_THROW(player.Open(), EMediaPlayerError);
    EXPECT_FALSE(player.IsOpen());
}
