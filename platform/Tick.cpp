/*
 * Reads a millisecond clock cut to 32 bits.
 */
#include "platform/Tick.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <time.h>
#endif

namespace platform {

quint32 tickCount()
{
#ifdef Q_OS_WIN
    return static_cast<quint32>(GetTickCount());
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Summed in 64 bits, then cut modulo 2^32: 4294967297 ms gives 1.
    const quint64 ms = static_cast<quint64>(ts.tv_sec) * 1000u + static_cast<quint64>(ts.tv_nsec) / 1000000u;
    return static_cast<quint32>(ms);
#endif
}

qint32 signedTickCount()
{
    return static_cast<qint32>(tickCount());
}

}  // namespace platform
