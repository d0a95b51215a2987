/*
 * Stores the trusted PEM file's path behind a lock; it is empty until SetCertificateAuthorityFile
 * is called.
 */
#include "online/CertificateTrust.h"

#include "online/LockedText.h"

namespace {

constinit TLockedText TrustFile;

} // namespace

void SetCertificateAuthorityFile(const QString &APemFile)
{
    TrustFile.Set(APemFile);
}

QString CertificateAuthorityFile()
{
    return TrustFile.Get();
}
