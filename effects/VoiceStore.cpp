/*
 * Keeps saved voices as files in one folder, each named by its percent-encoded voice name. PathOf
 * builds a path from the encoding. Names decodes file names back and keeps only those whose
 * encoding gives the file's name again, so each listed name leads through PathOf to its own file.
 * Load and Save check the name and folder, then pass to VoiceFile.
 */
#include "effects/VoiceStore.h"

#include "effects/VoiceFile.h"
#include "identity/AppIdentity.h"
#include "platform/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>

namespace {

constexpr char Suffix[] = ".voice";
// File names stop at 255 bytes; the rest is for the suffix and QSaveFile's own.
constexpr qsizetype MaximumEncodedLength = 200;

QByteArray Encode(const QString &AName)
{
    // '.' and '~' too, so that no name is "." or ".." or hidden.
    return QUrl::toPercentEncoding(AName, QByteArrayLiteral(" "), QByteArrayLiteral(".~"));
}

[[noreturn]] void Refuse(const QString &AMessage)
{
    throw EVoiceError(AMessage.toStdString());
}

} // namespace

TVoiceStore::TVoiceStore(const QString &AFolder)
    : FFolder(AFolder)
{
    // PathOf appends the file's name directly, so the folder must end in '/'.
    if (!FFolder.endsWith(QLatin1Char('/')))
        FFolder += QLatin1Char('/');
}

QString TVoiceStore::DefaultFolder()
{
    const QString product = AppDataFolder.isEmpty() ? Platform::UserDataFolder() + QLatin1Char('/') + AppCompanyName
                                                          + QLatin1Char('/') + AppProductName + QLatin1Char('/')
                                                    : AppDataFolder;
    return product + QStringLiteral("Voices/");
}

QStringList TVoiceStore::Names() const
{
    QStringList names;
    const QStringList files =
        QDir(FFolder).entryList({QStringLiteral("*") + QLatin1String(Suffix)}, QDir::Files | QDir::Readable);
    for (const QString &file : files) {
        // sizeof counts the terminating zero: 7 - 1 = 6 characters, the length of ".voice".
        const QByteArray encoded = file.chopped(qsizetype(sizeof Suffix - 1)).toUtf8();
        const QString name = QUrl::fromPercentEncoding(encoded);
        // Files not written here (another spelling of a name) are left alone.
        if (!name.isEmpty() && Encode(name) == encoded)
            names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return names;
}

bool TVoiceStore::Contains(const QString &AName) const
{
    // An empty name would give the bare ".voice", so it is refused before the file system is
    // asked.
    return !AName.isEmpty() && QFile::exists(PathOf(AName));
}

TVoice TVoiceStore::Load(const QString &AName) const
{
    if (!Contains(AName))
        Refuse(QStringLiteral("There is no saved voice \"%1\".").arg(AName));
    return VoiceFile::Read(PathOf(AName));
}

void TVoiceStore::Save(const QString &AName, const TVoice &AVoice) const
{
    if (AName.trimmed().isEmpty())
        Refuse(QStringLiteral("A voice needs a name."));
    // The limit is on encoded bytes: 67 slashes encode to 201 bytes and are refused.
    if (Encode(AName).size() > MaximumEncodedLength)
        Refuse(QStringLiteral("The voice's name is too long."));
    if (!QDir().mkpath(FFolder))
        Refuse(QStringLiteral("The folder \"%1\" cannot be made.").arg(FFolder));
    VoiceFile::Write(PathOf(AName), AVoice);
}

bool TVoiceStore::Remove(const QString &AName) const
{
    // False for an empty or unsaved name, and also when the removal fails.
    return Contains(AName) && QFile::remove(PathOf(AName));
}

QString TVoiceStore::PathOf(const QString &AName) const
{
    return FFolder + QString::fromLatin1(Encode(AName)) + QLatin1String(Suffix);
}
