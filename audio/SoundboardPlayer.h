#pragma once

#include "audio/SoundMixer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class TPulsePlaybackStream;
class TSoundClip;

// Plays sounds to the speakers (the sound server's default output) while live
// voice is not running: a stream of its own, which the server's thread fills
// from a mixer as it needs sound, opened at the first Play and closed once nothing has played for a
// few seconds, so that an idle soundboard holds no stream.
class TSoundboardPlayer : public QObject
{
    Q_OBJECT

public:
    // Nothing played this long closes the stream.
    static constexpr int IdleCloseMs = 3000;

    explicit TSoundboardPlayer(QObject *AParent = nullptr);
    ~TSoundboardPlayer() override;

    // Starts AClip (in TPcmFormat{}) over whatever plays. Raises
    // ESoundServerError when the stream cannot be opened; nothing plays then.
    void Play(std::shared_ptr<const TSoundClip> AClip, int AVolumePercent);
    void StopAll();
    bool Busy() const { return FMixer.Busy(); }
    // Whether the stream is open.
    bool Open() const { return FOutput != nullptr; }

signals:
    // The stream broke while playing (the server went away); AReason is the server's words.
    void Failed(const QString &AReason);

private:
    TSoundMixer FMixer;
    std::unique_ptr<TPulsePlaybackStream> FOutput;
    QTimer FWatchTimer;
    QElapsedTimer FSinceSound;

    void Watch();
    qint64 Mix(char *AData, qint64 ABytes);
    void Close();
};
