#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace Platform {
class TLocalListener;
}

// One window per user: a later start with files hands them to the window that
// runs already, through a local socket in the user's runtime folder, and ends
// (a start without files opens a window of its own). The first window listens
// there; a socket left by a window that was killed is found dead and taken
// over, one that answers never is. A start with --play-sound asks the window
// to play a sound and reports its answer.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    using TFilesHandler = std::function<void(const QStringList &APaths)>;
    // Plays ASound (a slot's number or a file); why not, or empty when it played.
    using TSoundHandler = std::function<QString(const QString &ASound)>;

    struct TSoundAnswer
    {
        bool Taken = false;
        QString Message; // why not, for the user
    };

    explicit TSingleInstance(QObject *AParent = nullptr);
    ~TSingleInstance() override;

    // The socket's path: "tonara.instance" in the user's runtime folder.
    static QString SocketPath();

    // Hands APaths (made absolute, as the running window has its own current
    // folder) to the running window; false when none answers.
    static bool ForwardFiles(const QStringList &APaths);
    // Asks the running window to play ASound (a file made absolute) and waits for its answer.
    static TSoundAnswer RequestSound(const QString &ASound);

    // Serves later starts: AOnFiles receives each one's files on this thread
    // (an empty request's empty list just raises the window), and AOnSound
    // each sound request, whose answer goes back. False when the socket cannot
    // be set up or another window owns it (this one then runs on its own).
    bool Listen(TFilesHandler AOnFiles, TSoundHandler AOnSound = {});

private:
    std::unique_ptr<Platform::TLocalListener> FListener;
    TFilesHandler FOnFiles;
    TSoundHandler FOnSound;
};
