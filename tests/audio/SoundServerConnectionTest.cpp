// The one connection to the sound server: what it lists, what it reports as it
// happens, and that every stream of the process shares it.

#include "audio/PcmFormat.h"
#include "audio/PulseClient.h"
#include "audio/PulsePlaybackStream.h"
#include "audio/PulseRecordStream.h"
#include "audio/SoundDeviceWatch.h"
#include "audio/SoundDevices.h"
#include "audio/SoundServerError.h"
#include "support/PulseServerFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestFolder.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>

namespace {

using TNames = std::set<std::pair<QString, QString>>;

// Builds a set of (name, description) pairs, so the comparison with the server's own listing
// ignores order; an empty device list gives an empty set.
TNames NamesOf(const QList<TSoundDevice> &ADevices)
{
    TNames names;
    for (const TSoundDevice &device : ADevices)
        names.emplace(device.Name, device.Description);
    return names;
}

} // namespace

// Each helper asks the private server directly through pactl rather than through the code under
// test, so the tests check the client's view against the server's own.
class SoundServerConnection : public TPulseServerFixture
{
protected:
    // What pactl says the server has: names and descriptions.
    TNames Listed(const char *AWhat) const
    {
        QByteArray out;
        FServer.Pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QLatin1String(AWhat)}, &out);
        TNames names;
        // If pactl's output is not a JSON array, array() is empty and the result is an empty set.
        for (const auto &item : QJsonDocument::fromJson(out).array())
            names.emplace(item.toObject().value(QLatin1String("name")).toString(),
                          item.toObject().value(QLatin1String("description")).toString());
        return names;
    }

    // Loads a sine source named AName; its module number.
    QString AddInput(const QString &AName) const
    {
        QByteArray module;
        FServer.Pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                       QStringLiteral("source_name=") + AName},
                      &module);
        // The tests treat an empty result as a failed load; trimmed drops the trailing newline so
        // the number can be passed straight to unload-module.
        return QString::fromUtf8(module.trimmed());
    }

    // The connections the server has from programs called Tonara.
    int TonaraClients() const
    {
        QByteArray out;
        FServer.Pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("clients")}, &out);
        int count = 0;
        // Only clients whose application.name property is Tonara count, so pactl's own connection
        // and other programs are left out.
        for (const auto &item : QJsonDocument::fromJson(out).array())
            if (item.toObject().value(QLatin1String("properties")).toObject().value(QLatin1String("application.name"))
                == QLatin1String("Tonara"))
                ++count;
        return count;
    }
};

TEST_F(SoundServerConnection, ListsWhatTheServerHas)
{
    ASSERT_FALSE(AddInput(QStringLiteral("usb_mic")).isEmpty());
    const std::shared_ptr<TPulseClient> client = TPulseClient::Shared();
    EXPECT_EQ(NamesOf(SoundDevices::Sources(*client)), Listed("sources"));
    EXPECT_EQ(NamesOf(SoundDevices::Sinks(*client)), Listed("sinks"));

    // Inputs: the default first, no monitor of an output.
    const QList<TSoundDevice> inputs = SoundDevices::Inputs();
    // Sources lists output monitors, as pactl does, but Inputs leaves them out, which leaves the
    // fixture's microphone and the usb_mic just loaded.
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs.first().Name, TPulseServer::MicrophoneName());
    EXPECT_EQ(inputs.last().Name, QStringLiteral("usb_mic"));
}

// Whatever streams run at once, the server sees one client: the process's
// one connection, which outlives none of them.
TEST_F(SoundServerConnection, EveryStreamSharesOneConnection)
{
    const TPcmFormat format;
    {
        const TPulsePlaybackStream::TQueue queue{format.BytesForMs(100), format.BytesForMs(20)};
        // The callback supplies no audio: the streams only need to exist for the server to count
        // their connection.
        const auto nothing = [](char *, qint64, bool) { return qint64(0); };
        TPulsePlaybackStream playback(format, queue, nothing);
        TPulseRecordStream record(QString(), format.SampleRate, 1024);
        TPulsePlaybackStream second(format, queue, nothing);
        // Three streams are open at once, yet the server lists one Tonara client.
        EXPECT_EQ(TonaraClients(), 1);
        EXPECT_EQ(TPulseClient::Shared().get(), TPulseClient::Shared().get());
    }
    // All three streams are destroyed at the end of the scope above; the server may drop the
    // client a moment later, so this polls for up to 5000 ms.
    EXPECT_TRUE(WaitUntil([&] { return TonaraClients() == 0; }, 5000)) << "the connection outlived its streams";
}

TEST_F(SoundServerConnection, AnUnpluggedInputIsReportedAtOnce)
{
    // The module number is kept so the source can be unloaded later, as an unplugged device.
    const QString module = AddInput(QStringLiteral("usb_mic"));
    TSoundDeviceWatch watch;
    QSignalSpy removed(&watch, &TSoundDeviceWatch::InputRemoved);
    // The index is taken before the unplug, to compare with what InputRemoved carries.
    const QList<TSoundDevice> named =
        SoundDevices::Named(SoundDevices::Sources(watch.Client()), QStringLiteral("usb_mic"));
    ASSERT_EQ(named.size(), 1);

    // The clock covers the whole delay from the unload to the signal. The 2000 ms wait only bounds
    // the test, while the check below demands under 1000 ms.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(FServer.Pactl({QStringLiteral("unload-module"), module}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !removed.isEmpty(); }, 2000));
    EXPECT_LT(clock.elapsed(), 1000);
    // The signal's first argument is the removed source's index on the server.
    EXPECT_EQ(removed.first().first().toUInt(), named.first().Index);
}

TEST_F(SoundServerConnection, AServerGoneIsReportedAndTheNextUseConnectsAgain)
{
    TSoundDeviceWatch watch;
    QSignalSpy gone(&watch, &TSoundDeviceWatch::ServerGone);
    FServer.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !gone.isEmpty(); }, 2000));
    // The broken connection is not handed out again.
    try {
        // With the server dead, Shared must try a fresh connection rather than return the old one,
        // and that attempt throws.
        TPulseClient::Shared();
        ADD_FAILURE() << "connected to a dead server";
    } catch (const ESoundServerError &error) {
        EXPECT_STREQ(error.what(), "No sound server is running: Tonara needs PulseAudio or PipeWire for sound.");
    }
}

TEST(SoundServerConnectionWithoutServer, ListingSaysSo)
{
    TTestFolder folder;
    // PULSE_SERVER is pointed at a socket path in an empty folder, where nothing listens;
    // TScopedEnv restores the variable afterwards.
    const TScopedEnv server("PULSE_SERVER", "unix:" + folder.FilePath(QStringLiteral("none")).toUtf8());
    EXPECT_THROW(SoundDevices::Inputs(), ESoundServerError);
}
