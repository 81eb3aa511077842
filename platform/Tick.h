#pragma once

#include <QtGlobal>

namespace platform {

// Milliseconds since the system started, as an unsigned 32-bit count that wraps
// after about 49.7 days (differences are taken modulo 2^32).
quint32 tickCount();

// The same count read as a signed 32-bit number: negative after about 24.8 days.
qint32 signedTickCount();

}  // namespace platform
