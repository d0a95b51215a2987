/*
 * Keeps bytes in one fixed block used in a circle: FStart is the oldest byte and FSize how many
 * follow it, wrapping past the end. Write and Read each copy in at most two pieces, the second
 * from the block's start, all under the mutex.
 */
#include "audio/ByteRing.h"

#include <algorithm>
#include <cstring>

TByteRing::TByteRing(qint64 ACapacity)
    : FCapacity(ACapacity)
    , FData(std::make_unique_for_overwrite<char[]>(size_t(ACapacity)))
{}

qint64 TByteRing::Write(const char *AData, qint64 ABytes)
{
    // Nothing to write may come as an empty vector's null data, which memcpy must not see.
    if (ABytes <= 0)
        return 0;
    const std::lock_guard lock(FMutex);
    const qint64 capacity = FCapacity;
    const qint64 count = std::min(ABytes, capacity - FSize);
    const qint64 end = (FStart + FSize) % std::max<qint64>(capacity, 1);
    // With capacity 8, FStart 6 and FSize 1, writing 4 bytes puts 1 at index 7 and 3 from index 0.
    const qint64 first = std::min(count, capacity - end);
    memcpy(FData.get() + end, AData, size_t(first));
    memcpy(FData.get(), AData + first, size_t(count - first));
    FSize += count;
    return count;
}

qint64 TByteRing::Read(char *AData, qint64 AMaxBytes, qint64 AUnit)
{
    const std::lock_guard lock(FMutex);
    const qint64 capacity = FCapacity;
    qint64 count = std::min(AMaxBytes, FSize);
    // Rounds down to whole units: 10 bytes with AUnit 4 gives 8.
    count -= count % AUnit;
    const qint64 first = std::min(count, capacity - FStart);
    memcpy(AData, FData.get() + FStart, size_t(first));
    memcpy(AData + first, FData.get(), size_t(count - first));
    FSize -= count;
    FStart = FSize == 0 ? 0 : (FStart + count) % capacity;
    return count;
}

qint64 TByteRing::Size() const
{
    const std::lock_guard lock(FMutex);
    return FSize;
}

qint64 TByteRing::Room() const
{
    const std::lock_guard lock(FMutex);
    return FCapacity - FSize;
}

void TByteRing::Clear()
{
    const std::lock_guard lock(FMutex);
    FStart = FSize = 0;
}
