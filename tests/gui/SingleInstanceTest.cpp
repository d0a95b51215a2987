// One window per user: later starts of the real program with files hand them
// to the window that runs, over the socket in the runtime folder.

#include "gui/AppForm.h"
#include "gui/InstanceRequest.h"
#include "gui/SingleInstance.h"

#include "gui/UserDialogs.h"
#include "platform/FileName.h"
#include "platform/LocalListener.h"
#include "support/ScopedEnv.h"
#include "support/SoundInputs.h"
#include "support/VersionFixture.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/ListRows.h"
#include "support/QtPrinters.h"

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SoundInputs::Make(Sound(QStringLiteral("first.wav")), 0.2));
        ASSERT_TRUE(SoundInputs::Make(Sound(QStringLiteral("second – it's $1.wav")), 0.2));
        TUserDialogs::SetMessageAnswer([this](const QString &AText, const QString &, int) { FMessages << AText; });
    }
    void TearDown() override { TUserDialogs::SetMessageAnswer({}); }

    QString Sound(const QString &AName) const { return FHome.filePath(AName); }

    // A start of the real program, in the folder of the sounds, so the names
    // it gets are relative ones.
    std::unique_ptr<QProcess> Start(const QStringList &AArguments, const QString &AProgram = {},
                                    const std::function<void()> &AInChild = {}) const
    {
        auto process = std::make_unique<QProcess>();
        if (AInChild)
            process->setChildProcessModifier(AInChild);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), FHome.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.filePath(QStringLiteral("config")));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(FHome.path());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(AProgram.isEmpty() ? VersionFixture::TonaraExecutable() : AProgram, AArguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    static bool Answers()
    {
        QLocalSocket socket;
        socket.connectToServer(TSingleInstance::SocketPath());
        return socket.waitForConnected(1000);
    }

    // A client of the socket that says nothing by itself; -1 when none connects.
    static int ConnectRaw()
    {
        const QByteArray path = QFile::encodeName(TSingleInstance::SocketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }

    // True once the window has closed AFd's connection.
    static bool ClosedByWindow(int AFd)
    {
        char byte = 0;
        return recv(AFd, &byte, 1, MSG_DONTWAIT) == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // Hands APaths over from another thread, as a later start does, while this
    // thread's event loop serves the window.
    static bool ForwardWhileServing(const QStringList &APaths)
    {
        std::atomic<int> result{-1};
        std::thread sender([&] { result = TSingleInstance::ForwardFiles(APaths) ? 1 : 0; });
        WaitUntil([&] { return result >= 0; }, 30000);
        sender.join();
        return result == 1;
    }

    // Waits (with the event loop turning) for a start to end; its exit code.
    static int ExitCodeOf(QProcess &AProcess)
    {
        EXPECT_TRUE(WaitUntil([&] { return AProcess.state() == QProcess::NotRunning; }, 30000))
            << AProcess.readAll().toStdString();
        return AProcess.exitStatus() == QProcess::NormalExit ? AProcess.exitCode() : -1;
    }

    // Serves later starts in this process: what they hand over goes to FReceived.
    bool ListenHere(TSingleInstance &AInstance)
    {
        return AInstance.Listen([this](const QStringList &APaths) { FReceived << APaths; });
    }

    // Serves later starts in this process as the program does: into AForm.
    static bool ListenFor(TAppForm &AForm, TSingleInstance &AInstance)
    {
        return AInstance.Listen([&AForm](const QStringList &APaths) { AForm.OpenFilesFromAnotherStart(APaths); });
    }

    // A window of the real program that still runs ends on SIGTERM, as usual.
    static void ExpectRunningAndTerminate(QProcess &AWindow)
    {
        EXPECT_EQ(AWindow.state(), QProcess::Running);
        AWindow.terminate();
        EXPECT_EQ(ExitCodeOf(AWindow), 128 + SIGTERM);
    }

    // A window of the real program, serving the socket; its own descriptors
    // limited to ADescriptors when given.
    std::unique_ptr<QProcess> StartWindow(rlim_t ADescriptors = 0) const
    {
        auto window = Start({}, {}, [ADescriptors] {
            const rlimit limit{ADescriptors, ADescriptors};
            if (ADescriptors > 0)
                setrlimit(RLIMIT_NOFILE, &limit);
        });
        EXPECT_TRUE(WaitUntil([] { return Answers(); }, 30000)) << window->readAll().toStdString();
        return window;
    }

    QTemporaryDir FRuntime;
    const TScopedEnv FRuntimeEnv{"XDG_RUNTIME_DIR", FRuntime.path().toUtf8()};
    QTemporaryDir FHome;
    QStringList FMessages;
    QStringList FReceived;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheRunningWindowAndEnds)
{
    TAppForm form(nullptr, VersionFixture::TonaraExecutable());
    form.show();
    TSingleInstance instance;
    ASSERT_TRUE(ListenFor(form, instance));
    QTreeView *list = form.findChild<QTreeView *>(QStringLiteral("ListView1"));
    form.OpenSoundFiles({Sound(QStringLiteral("first.wav"))});

    const auto later = Start({QStringLiteral("second – it's $1.wav"), QStringLiteral("missing.mp3")});
    EXPECT_EQ(ExitCodeOf(*later), 0);
    ASSERT_TRUE(WaitUntil([&] { return RowCount(list) == 2 && !FMessages.isEmpty(); }));
    EXPECT_EQ(CellText(list, 0, 0), Sound(QStringLiteral("first.wav")));
    EXPECT_EQ(CellText(list, 1, 0), Sound(QStringLiteral("second – it's $1.wav")));
    // The missing one is named by the running window, as for a drop.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(Sound(QStringLiteral("missing.mp3")))) << FMessages[0].toStdString();
}

TEST_F(SingleInstanceTest, TheSocketOfAKilledWindowDoesNotBlockTheNextOne)
{
    const auto killed = Start({Sound(QStringLiteral("first.wav"))});
    ASSERT_TRUE(WaitUntil([] { return Answers(); }, 30000)) << killed->readAll().toStdString();
    killed->kill(); // SIGKILL: its socket file stays behind
    ASSERT_TRUE(killed->waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(TSingleInstance::SocketPath()));
    ASSERT_FALSE(Answers());

    // The next start with a file opens its window and serves the ones after it.
    const auto next = Start({Sound(QStringLiteral("first.wav"))});
    ASSERT_TRUE(WaitUntil([] { return Answers(); }, 30000)) << next->readAll().toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    const auto last = Start({Sound(QStringLiteral("second – it's $1.wav"))});
    EXPECT_EQ(ExitCodeOf(*last), 0);
    ExpectRunningAndTerminate(*next);
}

TEST_F(SingleInstanceTest, TheCommandLineModeIsNeverHandedOver)
{
    TSingleInstance instance;
    ASSERT_TRUE(ListenHere(instance));
    const auto batch = Start({QStringLiteral("--effect"), QStringLiteral("Echo (Mountains)"), QStringLiteral("--output"),
                              Sound(QStringLiteral("out.wav")), Sound(QStringLiteral("first.wav"))});
    EXPECT_EQ(ExitCodeOf(*batch), 0) << batch->readAll().toStdString();
    EXPECT_TRUE(QFileInfo::exists(Sound(QStringLiteral("out.wav"))));
    EXPECT_TRUE(FReceived.isEmpty());
}

// As the menu entry starts it: a window of its own, which leaves the socket to the first.
TEST_F(SingleInstanceTest, AStartWithoutFilesOpensItsOwnWindowAndLeavesTheSocket)
{
    TSingleInstance instance;
    ASSERT_TRUE(ListenHere(instance));
    const auto plain = Start({});
    QTest::qWait(3000); // long enough for the second window to listen, had it taken the socket
    ASSERT_TRUE(ForwardWhileServing({Sound(QStringLiteral("first.wav"))}));
    EXPECT_EQ(FReceived, QStringList{Sound(QStringLiteral("first.wav"))});
    ExpectRunningAndTerminate(*plain);
}

TEST_F(SingleInstanceTest, AWindowThatIsNotTheOwnerNeverTakesTheSocketOver)
{
    TSingleInstance owner;
    ASSERT_TRUE(ListenHere(owner));
    {
        TSingleInstance other;
        EXPECT_FALSE(other.Listen([](const QStringList &) { ADD_FAILURE() << "handed to the wrong window"; }));
    }
    ASSERT_TRUE(ForwardWhileServing({Sound(QStringLiteral("first.wav"))}));
    EXPECT_EQ(FReceived, QStringList{Sound(QStringLiteral("first.wav"))});
}

TEST_F(SingleInstanceTest, ANameThatIsNotUtf8IsTheSameBytesFromAFirstStartAndAHandOver)
{
    const QByteArray latin1 = QFile::encodeName(FHome.path()) + "/caf\xe9.wav";
    ASSERT_EQ(link(QFile::encodeName(Sound(QStringLiteral("first.wav"))).constData(), latin1.constData()), 0);
    const QString former = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FHome.path()));
    TAppForm form(nullptr, VersionFixture::TonaraExecutable());
    form.show();
    TSingleInstance instance;
    ASSERT_TRUE(ListenFor(form, instance));
    QTreeView *list = form.findChild<QTreeView *>(QStringLiteral("ListView1"));
    // As the first start adds a relative name given on its command line.
    form.OpenSoundFiles({Platform::DecodeFileName("caf\xe9.wav")});
    ASSERT_EQ(RowCount(list), 1);
    EXPECT_EQ(Platform::EncodeFileName(CellText(list, 0, 0)), latin1);

    // The shell hands the name's bytes as they are; the window has the file already.
    const auto later = Start({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'caf\\351.wav')\""),
                              VersionFixture::TonaraExecutable()},
                             QStringLiteral("/bin/sh"));
    EXPECT_EQ(ExitCodeOf(*later), 0) << later->readAll().toStdString();
    QTest::qWait(200); // what the window does with the hand-over
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RowCount(list), 1);
    QDir::setCurrent(former);
    unlink(latin1.constData()); // Qt could not name it to remove the folder
}

// The number of refused names a box stands for: the names it lists and the ones it counts.
int RefusedIn(const QString &AText)
{
    const QRegularExpressionMatch more = QRegularExpression(QStringLiteral("and (\\d+) more")).match(AText);
    return int(AText.count(QStringLiteral("/nonexistent/"))) + (more.hasMatch() ? more.captured(1).toInt() : 0);
}

TEST_F(SingleInstanceTest, ManyUnusableHandOversShowOneBoxAtATime)
{
    TAppForm form(nullptr, VersionFixture::TonaraExecutable());
    form.show();
    TSingleInstance instance;
    ASSERT_TRUE(ListenFor(form, instance));
    constexpr int Count = 150;
    std::atomic<int> sent{0};
    int open = 0;
    int deepest = 0;
    // Each box, as a real modal one, turns the event loop until the hand-overs are all in.
    TUserDialogs::SetMessageAnswer([&](const QString &AText, const QString &, int) {
        FMessages << AText;
        deepest = std::max(deepest, ++open);
        WaitUntil([&] { return sent == Count; }, 60000);
        --open;
    });
    std::thread sender([&] {
        for (int i = 0; i < Count; ++i, ++sent)
            EXPECT_TRUE(TSingleInstance::ForwardFiles({QStringLiteral("/nonexistent/m%1.wav").arg(i)}));
    });
    WaitUntil([&] { return sent == Count; }, 60000);
    sender.join();
    int refused = 0;
    ASSERT_TRUE(WaitUntil([&] {
        refused = 0;
        for (const QString &message : std::as_const(FMessages))
            refused += RefusedIn(message);
        return refused == Count && open == 0;
    })) << refused;
    EXPECT_EQ(deepest, 1);
    EXPECT_LE(FMessages.size(), 2);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SingleInstanceTest, ARequestWithoutEndIsCutOffAtTheLimit)
{
    TSingleInstance instance;
    ASSERT_TRUE(ListenHere(instance));
    std::atomic<bool> ended{false};
    std::atomic<qint64> streamed{0};
    std::thread streamer([&] {
        const int fd = ConnectRaw();
        const QByteArray chunk(64 * 1024, 'x');
        // Four times the limit is plenty: a window that takes it all has no limit.
        while (fd >= 0 && streamed < 4 * TInstanceRequest::MaxBytes) {
            const ssize_t written = send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (written < 0)
                break;
            streamed += written;
        }
        if (fd >= 0)
            close(fd);
        ended = true;
    });
    EXPECT_TRUE(ForwardWhileServing({Sound(QStringLiteral("first.wav"))}));
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }, 30000));
    streamer.join();
    // What the socket's buffers hold besides.
    EXPECT_LT(streamed, TInstanceRequest::MaxBytes + 1024 * 1024);
    EXPECT_EQ(FReceived, QStringList{Sound(QStringLiteral("first.wav"))});
}

TEST_F(SingleInstanceTest, AnIdleConnectionIsClosedAfterTheTimeLimit)
{
    TSingleInstance instance;
    ASSERT_TRUE(ListenHere(instance));
    const int idle = ConnectRaw();
    ASSERT_GE(idle, 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ForwardWhileServing({Sound(QStringLiteral("first.wav"))}));
    EXPECT_EQ(FReceived, QStringList{Sound(QStringLiteral("first.wav"))});
    EXPECT_TRUE(WaitUntil([&] { return ClosedByWindow(idle); }, TInstanceRequest::TimeLimitMs + 3000));
    EXPECT_GE(clock.elapsed(), TInstanceRequest::TimeLimitMs / 2); // a coarse timer may fire a little early
    close(idle);
}

TEST_F(SingleInstanceTest, AWindowOutOfDescriptorsStillServesLaterStarts)
{
    constexpr int Descriptors = 96;
    const auto window = StartWindow(Descriptors);
    // More connections than the window may hold: it runs out of descriptors.
    std::vector<int> idle;
    for (int i = 0; i < Descriptors; ++i)
        idle.push_back(ConnectRaw());
    const auto later = Start({Sound(QStringLiteral("first.wav"))});
    EXPECT_EQ(ExitCodeOf(*later), 0) << later->readAll().toStdString();
    for (const int fd : idle)
        if (fd >= 0)
            close(fd);
    const auto last = Start({Sound(QStringLiteral("second – it's $1.wav"))});
    EXPECT_EQ(ExitCodeOf(*last), 0) << last->readAll().toStdString();
    ExpectRunningAndTerminate(*window);
}

// This process's descriptors limited to at most AMost while it lives.
class TDescriptorLimit
{
public:
    explicit TDescriptorLimit(rlim_t AMost)
    {
        getrlimit(RLIMIT_NOFILE, &FFormer);
        rlimit lowered = FFormer;
        lowered.rlim_cur = std::min(FFormer.rlim_cur, AMost);
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~TDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &FFormer); }
    TDescriptorLimit(const TDescriptorLimit &) = delete;
    TDescriptorLimit &operator=(const TDescriptorLimit &) = delete;

private:
    rlimit FFormer{};
};

TEST_F(SingleInstanceTest, AHandOverWaitingForAFreeDescriptorArrivesWhole)
{
    TSingleInstance instance;
    ASSERT_TRUE(ListenHere(instance));
    // Started now, while it can have its pipes; it starts the later start on a line.
    const auto later = Start({QStringLiteral("-c"), QStringLiteral("read go && exec \"$0\" first.wav"),
                              VersionFixture::TonaraExecutable()},
                             QStringLiteral("/bin/sh"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // what earlier tests left
    const TDescriptorLimit limit(1024);
    // Every descriptor is taken but Free; more idle connections wait than fit,
    // though few enough that the next round of them leaves room for the later
    // start (threads of earlier tests may free a descriptor or two meanwhile).
    constexpr int Free = 8;
    std::vector<int> idle;
    for (int i = 0; i < 2 * Free - 1; ++i)
        idle.push_back(ConnectRaw());
    std::vector<int> fillers;
    for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = open("/dev/null", O_RDONLY | O_CLOEXEC))
        fillers.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    for (int i = 0; i < Free; ++i) {
        close(fillers.back());
        fillers.pop_back();
    }
    QTest::qWait(200); // the listener takes what fits and runs out
    QElapsedTimer clock;
    clock.start();
    later->write("go\n");
    EXPECT_EQ(ExitCodeOf(*later), 0) << later->readAll().toStdString();
    EXPECT_EQ(FReceived, QStringList{Sound(QStringLiteral("first.wav"))});
    // It waited until the idle ones were dropped and their descriptors free.
    EXPECT_GE(clock.elapsed(), TInstanceRequest::TimeLimitMs / 2);
    for (const int fd : idle)
        close(fd);
    for (const int fd : fillers)
        close(fd);
}

} // namespace

// A sound request names a slot as given and a file made absolute, and the
// window's answer, taken or why not, goes back to the sender.
TEST_F(SingleInstanceTest, ASoundRequestCarriesTheWindowsAnswerBack)
{
    TSingleInstance instance;
    QStringList asked;
    ASSERT_TRUE(instance.Listen([this](const QStringList &APaths) { FReceived << APaths; },
                                [&asked](const QString &ASound) {
                                    asked << ASound;
                                    return ASound == QLatin1String("3") ? QString()
                                                                        : QStringLiteral("No such sound – “%1”.").arg(ASound);
                                }));
    const QString former = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FHome.path()));
    std::vector<TSingleInstance::TSoundAnswer> answers(3);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        answers[0] = TSingleInstance::RequestSound(QStringLiteral("3"));
        answers[1] = TSingleInstance::RequestSound(QStringLiteral("it's $1.wav"));
        // Digits of another script name a file, not a slot.
        answers[2] = TSingleInstance::RequestSound(QStringLiteral("٣"));
        done = true;
    });
    WaitUntil([&] { return done.load(); }, 30000);
    sender.join();
    QDir::setCurrent(former);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("3"), Sound(QStringLiteral("it's $1.wav")), Sound(QStringLiteral("٣"))}));
    EXPECT_TRUE(answers[0].Taken);
    EXPECT_FALSE(answers[1].Taken);
    EXPECT_EQ(answers[1].Message, QStringLiteral("No such sound – “%1”.").arg(Sound(QStringLiteral("it's $1.wav"))));
    EXPECT_TRUE(FReceived.isEmpty()) << "a sound request is no file hand-over";
}

// What the sender hears from a window that does not play sounds, does not
// understand the request, or drops it unanswered as a window of before sound
// requests does: a refusal each time, and the window serves on.
TEST_F(SingleInstanceTest, ASoundRequestTheWindowCannotTakeIsRefusedCleanly)
{
    TSingleInstance instance;
    ASSERT_TRUE(ListenHere(instance));
    std::atomic<bool> done{false};
    TSingleInstance::TSoundAnswer withoutSounds;
    QByteArray unknownAnswer;
    std::thread sender([&] {
        withoutSounds = TSingleInstance::RequestSound(QStringLiteral("1"));
        QLocalSocket socket;
        socket.connectToServer(TSingleInstance::SocketPath());
        if (socket.waitForConnected(5000)) {
            socket.write(QByteArray("\x01" "fly\0" "1\0\x01", 8));
            while (socket.waitForReadyRead(5000) || socket.bytesAvailable() > 0)
                unknownAnswer += socket.readAll();
        }
        done = true;
    });
    WaitUntil([&] { return done.load(); }, 30000);
    sender.join();
    EXPECT_FALSE(withoutSounds.Taken);
    EXPECT_EQ(withoutSounds.Message, QStringLiteral("The running Tonara does not play sounds."));
    EXPECT_EQ(TInstanceRequest::DecodeAnswer(unknownAnswer),
              std::optional<QString>(QStringLiteral("The running Tonara does not understand this request.")));
    ASSERT_TRUE(ForwardWhileServing({Sound(QStringLiteral("first.wav"))}));
    EXPECT_EQ(FReceived, QStringList{Sound(QStringLiteral("first.wav"))});
}

TEST_F(SingleInstanceTest, ASoundRequestToAWindowThatClosesWithoutAnswerIsRefused)
{
    Platform::TLocalListener silent;
    silent.OnAccepted = [](int ADescriptor) { close(ADescriptor); };
    ASSERT_EQ(silent.Listen(Platform::EncodeFileName(TSingleInstance::SocketPath())),
              Platform::TLocalListener::Listening);
    std::atomic<bool> done{false};
    TSingleInstance::TSoundAnswer answer;
    std::thread sender([&] {
        answer = TSingleInstance::RequestSound(QStringLiteral("1"));
        done = true;
    });
    WaitUntil([&] { return done.load(); }, 30000);
    sender.join();
    EXPECT_FALSE(answer.Taken);
    EXPECT_EQ(answer.Message, QStringLiteral("The running Tonara does not take sounds: end it and start it again."));
}

// The real program's --play-sound with no window to answer it, or without its one sound.
TEST_F(SingleInstanceTest, PlaySoundWithoutAWindowOrASoundEndsWithItsReason)
{
    struct TCase
    {
        QStringList Arguments;
        int ExitCode;
        QString Message;
    };
    const TCase cases[] = {
        {{QStringLiteral("--play-sound"), QStringLiteral("1")},
         1,
         QStringLiteral("Tonara is not running: start it and open Live Voice.\n")},
        {{QStringLiteral("--play-sound")}, 2, QStringLiteral("Usage: tonara --play-sound N|FILE\n")},
        {{QStringLiteral("--play-sound"), QStringLiteral("1"), QStringLiteral("2")},
         2,
         QStringLiteral("Usage: tonara --play-sound N|FILE\n")},
    };
    for (const TCase &c : cases) {
        const auto start = Start(c.Arguments);
        EXPECT_EQ(ExitCodeOf(*start), c.ExitCode) << c.Arguments.join(u' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(start->readAll()), c.Message);
    }
}

// Another user may reach the socket's folder, but the socket is not theirs:
// their request never gets to the window.
TEST_F(SingleInstanceTest, AnotherUsersSoundRequestIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    int asked = 0;
    TSingleInstance instance;
    ASSERT_TRUE(instance.Listen({}, [&asked](const QString &) {
        ++asked;
        return QString();
    }));
    ASSERT_EQ(chmod(QFile::encodeName(FRuntime.path()).constData(), 0711), 0);
    const QByteArray path = QFile::encodeName(TSingleInstance::SocketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Only calls that are safe in the child of a process with threads.
    const pid_t other = fork();
    if (other == 0) {
        constexpr uid_t Nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        _exit(connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 ? 0
              : errno == EACCES                                                              ? 1
                                                                                             : 3);
    }
    ASSERT_GT(other, 0);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    QTest::qWait(100);
    EXPECT_EQ(asked, 0);
}
