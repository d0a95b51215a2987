/*
 * Checks that the platform file-name conversion carries any byte string through a QString and back
 * unchanged, and that making a name absolute keeps every byte. The first suite sends each byte
 * case through DecodeFileName and then EncodeFileName. It also compares the decoded text with Qt's
 * own decoding, which must match only for valid UTF-8. The second suite makes a fresh temporary
 * folder current for each case and restores the former folder afterwards.
 */
#include "platform/FileName.h"

#include "support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

struct TNameCase
{
    const char *Name;
    QByteArray Bytes;
    bool Utf8; // valid UTF-8: decoded as Qt decodes it
};

class FileNameBytes : public testing::TestWithParam<TNameCase>
{};

TEST_P(FileNameBytes, SurviveTheWayThroughAString)
{
    const TNameCase &c = GetParam();
    const QString name = Platform::DecodeFileName(c.Bytes);
    EXPECT_EQ(Platform::EncodeFileName(name), c.Bytes);
    // For valid UTF-8 the text must equal Qt's decoding. For the other cases it must differ,
    // because Qt's decoding would not give back the same bytes.
    EXPECT_EQ(name == QFile::decodeName(c.Bytes), c.Utf8);
    // No byte may become a replacement character, or EncodeFileName could not restore it.
    EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameBytes,
    testing::Values(TNameCase{"Ascii", "/tmp/a b.wav", true},
                    TNameCase{"Accents", "/tmp/Tonar\xc3\xa1 \xc3\xbcnd.wav", true},
                    TNameCase{"FourByteLetter", "\xf0\x9f\x8e\xb5 \xf0\x90\x82\x80.mp3", true},
                    TNameCase{"Latin1", "/tmp/\xff\xfe.wav", false},
                    TNameCase{"StrayContinuation", "a\x80\xbf z", false},
                    TNameCase{"CutSequence", "caf\xc3", false},
                    TNameCase{"Overlong", "\xc0\xaf\xe0\x80\xaf", false},
                    TNameCase{"EncodedSurrogate", "\xed\xb2\x80\xed\xa0\x80", false},
                    TNameCase{"AboveUnicode", "\xf4\x90\x80\x80", false},
                    TNameCase{"MixedWithUtf8", "\xc3\xa9\xe9\xf0\x9f\x8e\xb5\xff", false}),
    CaseName<TNameCase>);

struct TAbsoluteCase
{
    const char *Name;
    QByteArray Given;    // as typed, in the current folder
    QByteArray Expected; // after the current folder's bytes; absolute when Given is
};

class AbsoluteFileName : public testing::TestWithParam<TAbsoluteCase>
{
protected:
    // ASSERT here stops the case when the folder cannot be made current, so relative names never
    // resolve against another folder.
    void SetUp() override { ASSERT_TRUE(QDir::setCurrent(FFolder.path())); }
    void TearDown() override { QDir::setCurrent(FFormer); }

    // Initialized at construction, before SetUp changes the folder, so TearDown puts back the
    // folder that later tests expect.
    const QString FFormer = QDir::currentPath();
    QTemporaryDir FFolder;
};

TEST_P(AbsoluteFileName, KeepsEveryByte)
{
    const TAbsoluteCase &c = GetParam();
    const QByteArray folder = QFile::encodeName(FFolder.path());
    // Only relative inputs get the folder's encoded path in front. For example, "Relative" expects
    // folder + "/caf\xe9.wav".
    const QByteArray expected = c.Given.startsWith('/') ? c.Expected : folder + c.Expected;
    EXPECT_EQ(Platform::EncodeFileName(Platform::AbsoluteFileName(Platform::DecodeFileName(c.Given))), expected);
}

// "Dotted" shows that "./x/.." collapses away, and "Absolute" shows that a doubled slash and "."
// are removed while the raw byte stays.
INSTANTIATE_TEST_SUITE_P(Names, AbsoluteFileName,
                         testing::Values(TAbsoluteCase{"Relative", "caf\xe9.wav", "/caf\xe9.wav"},
                                         TAbsoluteCase{"Dotted", "./x/../caf\xe9.wav", "/caf\xe9.wav"},
                                         TAbsoluteCase{"Utf8", "Tonar\xc3\xa1.mp3", "/Tonar\xc3\xa1.mp3"},
                                         TAbsoluteCase{"Absolute", "/tmp//\xff/./a.wav", "/tmp/\xff/a.wav"}),
                         CaseName<TAbsoluteCase>);

} // namespace
