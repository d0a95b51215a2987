/*
 * Provides a PulseAudio server for tests, either a private pulseaudio process living in a
 * temporary folder or a set of modules that pactl loads into a server already running. A feeder
 * thread writes the microphone FIFO in clock-paced slices taken from a locked queue. A recorder
 * thread reads parec's raw output into a locked sample buffer and notes when each read arrived.
 * The constructor starts the feeder once the devices exist. Release and the destructor stop
 * recording and feeding before they unload modules, and the destructor then stops the server and
 * puts PULSE_SERVER back.
 */
#include "support/PulseServer.h"

#include "platform/ChildProcess.h"
#include "platform/Pipe.h"
#include "support/SoundAnalysis.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The microphone is written in slices, paced by the clock.
constexpr int SliceMs = TPulseServer::SliceMs;
constexpr int SliceSamples = TPulseServer::SliceSamples;

// The socket path here is the one WaitForSocket checks and Address returns, and the FIFO path is
// the one FeedLoop opens. Both must stay in step with those functions.
QStringList ServerArguments(const QString &AFolder)
{
    const QString socket = AFolder + QStringLiteral("/native");
    const QString fifo = AFolder + QStringLiteral("/microphone.fifo");
    return {QStringLiteral("-n"),
            QStringLiteral("--daemonize=no"),
            QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--disallow-exit"),
            QStringLiteral("--log-target=stderr"),
            QStringLiteral("-L"),
            QStringLiteral("module-null-sink sink_name=%1").arg(TPulseServer::SinkName()),
            QStringLiteral("-L"),
            QStringLiteral("module-pipe-source source_name=%1 file=%2 format=s16le rate=%3 channels=1")
                .arg(TPulseServer::MicrophoneName(), fifo)
                .arg(TPulseServer::Rate),
            QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)};
}

} // namespace

// FDir is made first, because StartServer, AttachToRunning and FeedLoop all build their paths from
// it.
TPulseServer::TPulseServer(TKind AKind)
    : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tonara-pulse-XXXXXX")))
    , FKind(AKind)
{
    // Both the old value and whether it was set at all are saved before anything changes it, so
    // the destructor can tell an unset variable from one that was set but empty.
    FHadPulseServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    FOldPulseServer = qgetenv("PULSE_SERVER");
    // When attaching fails, Release unloads whatever module did load, and no feeder is started.
    if (FKind == TKind::Running) {
        if (!AttachToRunning())
            Release();
        else
            FFeeder = std::thread([this] { FeedLoop(); });
        return;
    }
    // When the server fails to start, PULSE_SERVER stays as it was and no feeder runs; IsRunning
    // is false and Error says why.
    if (!StartServer())
        return;
    qputenv("PULSE_SERVER", Address().toLocal8Bit());
    // The test devices become the defaults, so a program under test uses them without naming them.
    Pactl({QStringLiteral("set-default-sink"), SinkName()});
    Pactl({QStringLiteral("set-default-source"), MicrophoneName()});
    FFeeder = std::thread([this] { FeedLoop(); });
}

TPulseServer::~TPulseServer()
{
    // Release runs first, while the server still answers, so parec and the feeder stop and the
    // modules unload before the server goes.
    Release();
    // A polite stop first; the process is killed only if it has not ended within 5 s.
    if (FServer && FServer->state() != QProcess::NotRunning) {
        FServer->terminate();
        if (!FServer->waitForFinished(5000)) {
            FServer->kill();
            FServer->waitForFinished(5000);
        }
    }
    if (FHadPulseServer)
        qputenv("PULSE_SERVER", FOldPulseServer);
    else
        qunsetenv("PULSE_SERVER");
}

void TPulseServer::Release()
{
    StopRecorder();
    StopFeeder();
    // Unloads newest first. UnloadModule removes the index from this list, so passing last() by
    // reference would leave it pointing at a removed entry.
    while (!FLoadedModules.isEmpty())
        UnloadModule(QString(FLoadedModules.last())); // a copy: the list loses it
    FAttached = false;
}

// The speakers and the microphone as modules of the running server, under the
// names a private server gives them; names already there would be ambiguous.
bool TPulseServer::AttachToRunning()
{
    QByteArray devices;
    // pactl list short is both the check that a server answers and the list of names already in
    // use.
    if (Pactl({QStringLiteral("list"), QStringLiteral("short")}, &devices) != 0) {
        FError = QStringLiteral("no sound server answers: ") + QString::fromLocal8Bit(devices.trimmed());
        return false;
    }
    // This is a substring test, so a device whose name merely contains a test name also stops the
    // attach.
    for (const QString &name : {SinkName(), MicrophoneName()})
        if (devices.contains(name.toUtf8())) {
            FError = QStringLiteral("the server already has a device named %1 (another test or benchmark?)").arg(name);
            return false;
        }
    const QString fifo = FDir->filePath(QStringLiteral("microphone.fifo"));
    // The source loads only if the sink did. If the source fails, the sink stays in FLoadedModules
    // for Release to unload.
    FAttached = !LoadModule(QStringLiteral("module-null-sink"), {QStringLiteral("sink_name=") + SinkName()}).isEmpty()
                && !LoadModule(QStringLiteral("module-pipe-source"),
                               {QStringLiteral("source_name=") + MicrophoneName(), QStringLiteral("file=") + fifo,
                                QStringLiteral("format=s16le"), QStringLiteral("rate=%1").arg(Rate),
                                QStringLiteral("channels=1")})
                        .isEmpty();
    return FAttached;
}

// pactl load-module prints the new module's index, which is kept so Release and UnloadModule can
// undo it.
QString TPulseServer::LoadModule(const QString &AModule, const QStringList &AArguments)
{
    QByteArray output;
    if (Pactl(QStringList{QStringLiteral("load-module"), AModule} + AArguments, &output) != 0) {
        FError = QStringLiteral("%1 did not load: %2").arg(AModule, QString::fromLocal8Bit(output.trimmed()));
        return {};
    }
    FLoadedModules.append(QString::fromUtf8(output.trimmed()));
    return FLoadedModules.last();
}

void TPulseServer::UnloadModule(const QString &AIndex)
{
    // The index leaves the list even when pactl then fails to unload it.
    FLoadedModules.removeAll(AIndex);
    Pactl({QStringLiteral("unload-module"), AIndex});
}

bool TPulseServer::Installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
}

bool TPulseServer::StartServer()
{
    if (!FDir->isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    // A server started earlier by this object is replaced.
    FServer = std::make_unique<QProcess>();
    // Its own HOME and runtime folder keep its cookie and state out of anyone's real ones.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), FDir->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir->path());
    // The server is started without PULSE_SERVER in its environment.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    FServer->setProcessEnvironment(environment);
    FServer->setProcessChannelMode(QProcess::MergedChannels);
    // WaitForSocket reads this log into Error when the server fails to come up.
    FServer->setStandardOutputFile(FDir->filePath(QStringLiteral("server.log")));
    FServer->start(QStringLiteral("pulseaudio"), ServerArguments(FDir->path()));
    if (!FServer->waitForStarted(10000)) {
        FError = QStringLiteral("pulseaudio did not start: ") + FServer->errorString();
        return false;
    }
    return WaitForSocket();
}

bool TPulseServer::WaitForSocket()
{
    // Up to 200 tries 50 ms apart, about 10 s in all. It stops early if the process has ended, and
    // succeeds only when the socket exists and pactl info also answers.
    for (int i = 0; i < 200; ++i) {
        if (FServer->state() == QProcess::NotRunning)
            break;
        if (QFile::exists(FDir->filePath(QStringLiteral("native"))) && Pactl({QStringLiteral("info")}) == 0)
            return true;
        QThread::msleep(50);
    }
    QFile log(FDir->filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    FError = QStringLiteral("PulseAudio did not start: ") + QString::fromLocal8Bit(log.readAll());
    return false;
}

bool TPulseServer::IsRunning() const
{
    if (FKind == TKind::Running)
        return FAttached;
    return FServer && FServer->state() == QProcess::Running;
}

QString TPulseServer::Address() const
{
    // For an attached server this is the saved PULSE_SERVER; when that is empty, pactl and parec
    // go to the user's own server.
    if (FKind == TKind::Running)
        return QString::fromLocal8Bit(FOldPulseServer);
    return QStringLiteral("unix:") + FDir->filePath(QStringLiteral("native"));
}

int TPulseServer::Pactl(const QStringList &AArguments, QByteArray *AOutput) const
{
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!Address().isEmpty())
        environment.insert(QStringLiteral("PULSE_SERVER"), Address());
    pactl.setProcessEnvironment(environment);
    pactl.setProcessChannelMode(QProcess::MergedChannels);
    pactl.start(QStringLiteral("pactl"), AArguments);
    // A timeout or a crash both give -1, and AOutput is then left untouched; the output holds
    // standard error as well.
    if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit)
        return -1;
    if (AOutput)
        *AOutput = pactl.readAll();
    return pactl.exitCode();
}

// This signals the private server's process, the one StartServer made.
void TPulseServer::Stall()
{
    ::kill(pid_t(FServer->processId()), SIGSTOP);
}

void TPulseServer::Resume()
{
    ::kill(pid_t(FServer->processId()), SIGCONT);
}

void TPulseServer::Kill()
{
    // The recorder and the feeder stop before the server dies. Modules are not unloaded here.
    StopRecorder();
    StopFeeder();
    if (FServer) {
        FServer->kill();
        FServer->waitForFinished(5000);
    }
}

bool TPulseServer::FeedMicrophone(const QString &ASoundFile)
{
    std::vector<int16_t> samples = SoundAnalysis::DecodeMono(ASoundFile);
    // A file that fails to decode leaves any pending feed as it is.
    if (samples.empty())
        return false;
    FeedMicrophone(std::move(samples));
    return true;
}

void TPulseServer::FeedMicrophone(std::vector<int16_t> ASamples)
{
    std::lock_guard lock(FFeedMutex);
    // Replaces whatever was still queued. FFeedStartMs is cleared so the feeder stamps the first
    // slice of this feed.
    FFeed.assign(ASamples.begin(), ASamples.end());
    FFeedStartMs.reset();
}

std::optional<int64_t> TPulseServer::FeedStartMs() const
{
    std::lock_guard lock(FFeedMutex);
    return FFeedStartMs;
}

bool TPulseServer::MicrophoneBusy() const
{
    std::lock_guard lock(FFeedMutex);
    return !FFeed.empty();
}

// Writes one slice every SliceMs by the clock, so the source delivers in real time
// like a sound card. Writes never block: a source nobody listens to drops samples,
// as a real one does. A test may unload the microphone: its pipe then has no reader,
// so SIGPIPE is blocked here (the write fails with EPIPE instead of ending the test
// program) and writing stops.
void TPulseServer::FeedLoop()
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Only this thread blocks SIGPIPE, because sigmask changes apply to the calling thread.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const QByteArray fifo = QFile::encodeName(FDir->filePath(QStringLiteral("microphone.fifo")));
    // Under POSIX, a nonblocking open for writing fails on a FIFO that no reader has open. The
    // feeder then ends at once and writes nothing.
    int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // With Rate at 44100 and SliceMs at 10, each slice holds 441 samples.
    std::vector<int16_t> slice(SliceSamples);
    auto next = std::chrono::steady_clock::now();
    while (!FFeederStop) {
        {
            std::lock_guard lock(FFeedMutex);
            // The slice's due time: a feeder woken late catches up at once, so
            // every later slice goes out on time, SliceMs after the one before.
            if (!FFeed.empty() && !FFeedStartMs)
                FFeedStartMs = std::chrono::duration_cast<std::chrono::milliseconds>(next.time_since_epoch()).count();
            // Once the feed runs out, the rest of the slice and every later slice are silence.
            for (int16_t &sample : slice) {
                sample = FFeed.empty() ? 0 : FFeed.front();
                if (!FFeed.empty())
                    FFeed.pop_front();
            }
        }
        // Other write errors, such as a full pipe that nobody drains, simply drop this slice.
        if (fd >= 0 && ::write(fd, slice.data(), slice.size() * sizeof(int16_t)) < 0 && errno == EPIPE) {
            // Take the pending signal back, so it is never delivered.
            const timespec now{};
            sigtimedwait(&pipeSignal, nullptr, &now);
            ::close(fd);
            fd = -1;
        }
        // Each deadline grows by a fixed step from the one before, not from the moment of waking,
        // so the pacing does not drift.
        next += std::chrono::milliseconds(SliceMs);
        std::this_thread::sleep_until(next);
    }
    if (fd >= 0)
        ::close(fd);
}

void TPulseServer::StopFeeder()
{
    // The flag is never cleared, so once stopped the feeder of this object stays stopped.
    FFeederStop = true;
    if (FFeeder.joinable())
        FFeeder.join();
}

bool TPulseServer::StartRecording(const QString &ASource)
{
    // The old parec is stopped and its thread joined before the buffers are cleared, so no old
    // read lands in the new recording.
    StopRecorder();
    {
        std::lock_guard lock(FRecordMutex);
        FRecorded.clear();
        FRecordingStartMs.reset();
        FReads.clear();
        FOddByte = false;
    }
    Platform::TPipe pipe;
    if (pipe.Create() != 0)
        return false;
    Platform::TChildOptions options;
    options.StdOut = pipe.WriteEnd();
    if (!Address().isEmpty())
        options.ExtraEnvironment = {QStringLiteral("PULSE_SERVER=") + Address()};
    FRecorderChild = std::make_unique<Platform::TChildProcess>();
    // With no source given, parec records the null sink's monitor, which is what the program
    // plays.
    const int error = FRecorderChild->Start(
        QStringList{QStringLiteral("parec"),
                    QStringLiteral("--device=")
                        + (ASource.isEmpty() ? SinkName() + QStringLiteral(".monitor") : ASource),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                    QStringLiteral("--channels=1"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")},
        options);
    if (error != 0)
        return false;
    // The parent's write end must be closed, or the read would never see end-of-file after parec
    // exits.
    pipe.CloseWrite();
    // The thread gets its own duplicate of the read end, which RecordLoop closes, apart from
    // whatever pipe does with its own ends.
    const int readEnd = ::dup(pipe.ReadEnd());
    FRecorder = std::thread([this, readEnd] { RecordLoop(readEnd); });
    // parec connects in its own time; on a loaded machine a short sound played
    // at once would end before anyone listens. The monitor streams silence
    // as soon as it is connected, so the first bytes mean "recording".
    return WaitUntil([this] { return RecordingStartMs().has_value(); }, 15000);
}

void TPulseServer::RecordLoop(int AFd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(AFd, buffer, sizeof buffer);
        // The loop ends at end-of-file, when parec is killed or exits, or on a read error.
        if (count <= 0)
            break;
        std::lock_guard lock(FRecordMutex);
        // No sample arrives before it was recorded, so every read bounds the start
        // from above; a loaded machine only delays reads, so the least bound is best.
        const int64_t bound = NowMs() - (int64_t(FRecorded.size()) + count / 2) * 1000 / Rate;
        if (!FRecordingStartMs || bound < *FRecordingStartMs)
            FRecordingStartMs = bound;
        // Each entry pairs the total sample count after this read with the moment the read
        // returned.
        FReads.push_back({FRecorded.size() + count / 2, NowMs()});
        // Bytes are paired as little-endian samples, and an odd trailing byte is carried over to
        // the next read.
        for (ssize_t i = 0; i < count; ++i) {
            if (!FOddByte) {
                FPendingByte = buffer[i];
                FOddByte = true;
                continue;
            }
            const auto low = static_cast<uint8_t>(FPendingByte);
            const auto high = static_cast<uint8_t>(buffer[i]);
            FRecorded.push_back(static_cast<int16_t>(low | (high << 8)));
            FOddByte = false;
        }
    }
    ::close(AFd);
}

void TPulseServer::StopRecorder()
{
    if (FRecorderChild) {
        // Killing parec closes its end of the pipe, which lets RecordLoop see end-of-file so that
        // join can return.
        FRecorderChild->Kill();
        FRecorderChild->WaitForEnd(5000);
    }
    if (FRecorder.joinable())
        FRecorder.join();
    FRecorderChild.reset();
}

// Searches by bisection for the first sample whose latest possible recording time reaches AMs,
// then corrects by the remaining fraction of a sample. With no reads it returns 0.
double TPulseServer::RecordedSampleAt(double AMs) const
{
    std::lock_guard lock(FRecordMutex);
    if (FReads.empty())
        return 0;
    constexpr size_t Window = 2 * size_t(Rate);
    // The latest time sample ASample can have been recorded at.
    const auto recordedAt = [this](size_t ASample) {
        // The first read whose count covers ASample gives the first bound; later reads within
        // Window samples may give tighter ones. A read at 1000 ms holding 44100 samples puts
        // sample 22050 at no later than 1000 - 22050 * 1000 / 44100 = 500 ms.
        auto read = std::lower_bound(FReads.begin(), FReads.end(), ASample,
                                     [](const auto &ARead, size_t AValue) { return ARead.first < AValue; });
        if (read == FReads.end())
            --read;
        double latest = HUGE_VAL;
        for (auto it = read; it != FReads.end() && (it == read || it->first <= ASample + Window); ++it)
            latest = std::min(latest, double(it->second) - (double(it->first) - double(ASample)) * 1000 / Rate);
        return latest;
    };
    // The search covers the samples held at the last read.
    size_t low = 0, high = FReads.back().first;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (recordedAt(middle) < AMs)
            low = middle + 1;
        else
            high = middle;
    }
    // Within the sample found, the fraction of a sample's time.
    return double(low) - (recordedAt(low) - AMs) * Rate / 1000;
}

std::vector<int16_t> TPulseServer::Recorded() const
{
    std::lock_guard lock(FRecordMutex);
    return FRecorded;
}

std::vector<int16_t> TPulseServer::StopRecording()
{
    StopRecorder();
    return Recorded();
}

std::optional<int64_t> TPulseServer::RecordingStartMs() const
{
    std::lock_guard lock(FRecordMutex);
    return FRecordingStartMs;
}

int64_t TPulseServer::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
