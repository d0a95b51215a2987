#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>

// A bounded first-in first-out buffer of bytes between one producer thread and
// one consumer thread. The lock is held only for a copy, so a consumer on the
// sound server's thread never waits on the producer's work.
class TByteRing
{
public:
    explicit TByteRing(qint64 ACapacity);

    // Appends as much of AData as there is room for; returns how much.
    qint64 Write(const char *AData, qint64 ABytes);
    // Takes up to AMaxBytes from the front, a whole multiple of AUnit; returns how much.
    qint64 Read(char *AData, qint64 AMaxBytes, qint64 AUnit = 1);
    qint64 Size() const;
    qint64 Room() const;
    void Clear();

private:
    mutable std::mutex FMutex;
    // Left as allocated, not zeroed: pages untouched until written cost no time
    // and no memory, and the window makes its players' rings at start-up.
    qint64 FCapacity;
    std::unique_ptr<char[]> FData;
    qint64 FStart = 0;
    qint64 FSize = 0;
};
