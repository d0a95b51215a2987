/*
 * Holds the program's identity and data folder in globals, and picks the file the program writes
 * its output to. ReadAppIdentity fills the names from the executable's version data and must run
 * before CreateAppDataFolder, which builds the user data folder/company/product path from them.
 * The work file is named relative to AppDataFolder: the shared output.wav, unless another process
 * holds the folder's lock or a temporary name is chosen, and then this process owns the file and
 * RemoveOwnWorkFile deletes it.
 */
#include "identity/AppIdentity.h"

#include "identity/EXEVersionData.h"
#include "identity/FileVersion.h"
#include "platform/Folder.h"
#include "platform/FolderLock.h"
#include "platform/OSError.h"
#include "platform/UserDataFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

QString AppCompanyName;
QString AppProductName;
QString AppVersion;
QString AppTitle;
QString AppDataFolder;

namespace {

QString WorkFileName = QStringLiteral("output.wav");
bool OwnWorkFile = false;

} // namespace

QString WorkFile()
{
    return AppDataFolder + WorkFileName;
}

void UseOwnWorkFile()
{
    // A name with the process id, e.g. output-4242.wav, so processes running at once do not share
    // one file.
    WorkFileName = QStringLiteral("output-%1.wav").arg(QCoreApplication::applicationPid());
    OwnWorkFile = true;
}

void ClaimWorkFile()
{
    // Static: the lock is kept until the program ends, so a later start finds the folder taken and
    // falls back to its own file.
    static Platform::TFolderLock claim;
    if (!claim.TryLock(AppDataFolder.isEmpty() ? QStringLiteral(".") : AppDataFolder))
        UseOwnWorkFile();
}

QString UseNewWorkFileHere()
{
    QTemporaryFile claim(QStringLiteral("output-XXXXXX.wav"));
    // Kept after claim goes out of scope: the file itself reserves the unique name.
    claim.setAutoRemove(false);
    if (!claim.open())
        return QString();
    // Relative, like "output.wav": WorkFile puts AppDataFolder (empty here) in front.
    WorkFileName = QFileInfo(claim.fileName()).fileName();
    OwnWorkFile = true;
    return QFileInfo(claim.fileName()).absoluteFilePath();
}

void RemoveOwnWorkFile()
{
    // The shared output.wav is left in place; only a file this process named for itself is
    // deleted.
    if (OwnWorkFile)
        QFile::remove(WorkFile());
}

void ReadAppIdentity(const QString &AExeFileName)
{
    TEXEVersionData versionData;
    ReadVersionData(AExeFileName, versionData);
    AppCompanyName = versionData.CompanyName;
    AppProductName = versionData.ProductName;
    AppVersion = FormatAppVersion(GetFileVersion(AExeFileName));
    AppTitle = AppCompanyName + QStringLiteral(" - ") + AppProductName;
}

// Another Tonara starting at the same moment (a batch spread over processes by
// GNU parallel) may make the folder between the check and the creation: it is
// there then, which is all that was wanted.
static void CreateFolderUnlessThere(const QString &APath)
{
    if (Platform::FolderExists(APath))
        return;
    try {
        Platform::CreateFolder(APath);
    } catch (const EOSError &) {
        if (!Platform::FolderExists(APath))
            throw;
    }
}

void CreateAppDataFolder()
{
    const QString base = Platform::UserDataFolder();
    const QString companyFolder = base + QLatin1Char('/') + AppCompanyName;
    CreateFolderUnlessThere(companyFolder);
    const QString productFolder = companyFolder + QLatin1Char('/') + AppProductName;
    CreateFolderUnlessThere(productFolder);
    // Trailing slash, because WorkFile appends the bare file name straight after it.
    AppDataFolder = productFolder + QLatin1Char('/');
}
