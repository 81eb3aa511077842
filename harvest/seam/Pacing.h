#pragma once

#include <QtGlobal>

// The arithmetic of the pacing wait on the system's 32-bit millisecond tick.
namespace harvest {

// Milliseconds from then to now, taken modulo 2^32, so that the tick's
// wrap-around after about 49.7 days does no harm.
constexpr quint32 elapsedMs(quint32 now, quint32 then)
{
    return now - then;
}

// The pacing interval in milliseconds: seconds * 1000, never negative, at most
// what the 32-bit tick can measure.
constexpr quint32 intervalMs(int seconds)
{
    if (seconds <= 0)
        return 0;
    const qint64 ms = static_cast<qint64>(seconds) * 1000;
    return ms > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<quint32>(ms);
}

}  // namespace harvest
