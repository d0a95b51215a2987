#pragma once

#include "online/CertificateTrust.h"
#include "online/CheckProgram.h"
#include "support/FormServer.h"

#include <QtGlobal>
#include <gtest/gtest.h>

// Tests against the local server: its CA is trusted, no proxy from the
// environment may carry the requests anywhere but 127.0.0.1, and the update
// check runs the program the build made.
class OnlineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            qunsetenv(name);
        SetCertificateAuthorityFile(TFormServer::CaFile());
        SetCheckProgramPath(QStringLiteral(TONARA_CHECK_PROGRAM));
    }
    void TearDown() override
    {
        SetCertificateAuthorityFile(QString());
        SetCheckProgramPath(QString());
    }
};
