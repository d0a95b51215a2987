#pragma once

#include "support/ScopedEnv.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Where a sound server would be, for as long as the object lives (PULSE_SERVER
// points there, also for child processes): a socket that takes connections
// and never answers, or, with AListening false, nothing at all.
class TUnansweringSoundServer
{
public:
    explicit TUnansweringSoundServer(bool AListening)
        : FListener(socket(AF_UNIX, SOCK_STREAM, 0))
        , FServer("PULSE_SERVER", "unix:" + FFolder.FilePath(QStringLiteral("native")).toLocal8Bit())
    {
        if (!AListening)
            return;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, FFolder.FilePath(QStringLiteral("native")).toLocal8Bit().constData(),
                 sizeof(address.sun_path));
        FListening =
            bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 && listen(FListener, 4) == 0;
    }
    ~TUnansweringSoundServer() { close(FListener); }
    TUnansweringSoundServer(const TUnansweringSoundServer &) = delete;
    TUnansweringSoundServer &operator=(const TUnansweringSoundServer &) = delete;

    bool Listening() const { return FListening; }

private:
    TTestFolder FFolder;
    int FListener;
    bool FListening = false;
    TScopedEnv FServer;
};

// The two ways a server is out of reach, and what the user is told then.
struct TUnreachableCase
{
    const char *Name;
    bool Listening; // a socket that takes the connection and never answers
    const char *Message;
    friend void PrintTo(const TUnreachableCase &ACase, std::ostream *AOut) { *AOut << ACase.Name; }
};

inline const TUnreachableCase UnreachableCases[] = {
    {"NoServer", false, "No sound server is running: Tonara needs PulseAudio or PipeWire for sound."},
    {"NeverAnswers", true, "The sound server does not answer."}};

inline std::string UnreachableCaseName(const ::testing::TestParamInfo<TUnreachableCase> &AInfo)
{
    return AInfo.param.Name;
}
