#include "audio/SoundClip.h"
#include "audio/SoundClipCache.h"
#include "support/AudioFiles.h"
#include "support/CaseName.h"
#include "support/HangWatch.h"
#include "support/TestFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

constexpr TPcmFormat Format{44100, 2};

// Writes at APath ASeconds of silence in the clip's format; a hole in the file, so hours cost nothing.
bool WriteLongWav(const QString &APath, qint64 ASeconds)
{
    return WriteSilentWav(APath, ASeconds * Format.SampleRate * Format.BytesPerFrame());
}

// How long a Load of APath takes to be refused, in ms.
qint64 RefusalMs(const QString &APath)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(TSoundClip::Load(APath, Format), ESoundClipError);
    return timer.elapsed();
}

struct TBadClip
{
    const char *Name;
    // Makes the input in AFolder and returns its path.
    std::function<QString(const TTestFolder &AFolder)> Make;
    const char *Said; // a piece of the message
};

class SoundClipRefusal : public testing::TestWithParam<TBadClip>
{};

} // namespace

TEST(SoundClip, DecodesAWholeSoundToTheFormat)
{
    TTestFolder folder;
    const QString path = folder.FilePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(WriteSineWav(path, 1.5));
    const auto clip = TSoundClip::Load(path, Format);
    EXPECT_EQ(clip->Path(), path);
    EXPECT_NEAR(double(clip->Frames()), 1.5 * Format.SampleRate, 100);
    EXPECT_EQ(clip->Samples().size(), size_t(clip->Frames()) * 2);
    // The tone is there at its level on both channels.
    const auto loudest = *std::max_element(clip->Samples().begin(), clip->Samples().end());
    EXPECT_GT(loudest, 2000);
    EXPECT_EQ(clip->Samples()[2000], clip->Samples()[2001]);
}

TEST_P(SoundClipRefusal, RefusesWithAMessageNamingTheFile)
{
    TTestFolder folder;
    const QString path = GetParam().Make(folder);
    // A named pipe must be refused without ever being opened, which would wait for a writer.
    const THangWatch watch(60, "loading a bad sound");
    try {
        TSoundClip::Load(path, Format);
        FAIL() << "loaded " << path.toStdString();
    } catch (const ESoundClipError &error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(path)) << error.what();
        EXPECT_TRUE(message.contains(QLatin1String(GetParam().Said))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundClipRefusal,
    testing::Values(TBadClip{"Missing",
                             [](const TTestFolder &AFolder) { return AFolder.FilePath(QStringLiteral("gone.wav")); },
                             "no such file"},
                    TBadClip{"Fifo",
                             [](const TTestFolder &AFolder) {
                                 const QString path = AFolder.FilePath(QStringLiteral("pipe.wav"));
                                 EXPECT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
                                 return path;
                             },
                             "named pipe"},
                    TBadClip{"Folder", [](const TTestFolder &AFolder) { return AFolder.Path(); }, "folder"},
                    TBadClip{"Text",
                             [](const TTestFolder &AFolder) {
                                 return AFolder.Write(QStringLiteral("notes.wav"), "shopping list: bread, milk\n");
                             },
                             "Invalid data"},
                    TBadClip{"NoSamples",
                             [](const TTestFolder &AFolder) {
                                 const QString path = AFolder.FilePath(QStringLiteral("empty.wav"));
                                 EXPECT_TRUE(WriteSilentWav(path, 0));
                                 return path;
                             },
                             "no sound"},
                    TBadClip{"LongerThanTenMinutes",
                             [](const TTestFolder &AFolder) {
                                 const QString path = AFolder.FilePath(QStringLiteral("long.wav"));
                                 EXPECT_TRUE(WriteLongWav(path, 10 * 60 + 1));
                                 return path;
                             },
                             "longer than 10 minutes"}),
    CaseName<TBadClip>);

// A sound of hours is refused as soon as ten minutes of it are decoded: it
// takes about as long as one just over ten minutes, not eighteen times as long.
TEST(SoundClip, StopsDecodingJustPastTheLongestSound)
{
    TTestFolder folder;
    const QString justOver = folder.FilePath(QStringLiteral("just-over.wav"));
    const QString hours = folder.FilePath(QStringLiteral("hours.wav"));
    ASSERT_TRUE(WriteLongWav(justOver, 10 * 60 + 1));
    ASSERT_TRUE(WriteLongWav(hours, 3 * 3600));
    const qint64 justOverMs = RefusalMs(justOver);
    EXPECT_LT(RefusalMs(hours), 3 * justOverMs + 500);
}

// A file played again comes from memory while it is as it was; a file
// changed, gone or pushed out by newer ones is read again, or refused.
TEST(SoundClipCache, KeepsWhatIsPlayedAgainWhileTheFileIsAsItWas)
{
    TTestFolder folder;
    const QString first = folder.FilePath(QStringLiteral("first.wav"));
    const QString second = folder.FilePath(QStringLiteral("second.wav"));
    ASSERT_TRUE(WriteSineWav(first, 1.0));
    ASSERT_TRUE(WriteSineWav(second, 1.0));
    TSoundClipCache cache(Format.SampleRate * 7 / 5);
    const auto clip = cache.Load(first, Format);
    EXPECT_EQ(cache.Load(first, Format), clip);
    EXPECT_NE(cache.Load(first, TPcmFormat{22050, 1}), clip) << "another format is another clip";

    ASSERT_TRUE(WriteSineWav(first, 0.5));
    const auto changed = cache.Load(first, Format);
    EXPECT_NE(changed, clip);
    EXPECT_NEAR(double(changed->Frames()), 0.5 * Format.SampleRate, 100);

    EXPECT_EQ(cache.Load(second, Format), cache.Load(second, Format));
    EXPECT_NE(cache.Load(first, Format), changed) << "pushed out: 1.4 s of clips at most";

    ASSERT_TRUE(QFile::remove(second));
    EXPECT_THROW(cache.Load(second, Format), ESoundClipError);
}
