#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QIODevice>

namespace platform {

// The most an operator's input file may hold (a key list, a subject list,
// "proxy.txt", the client certificate or key): far above any real one, far
// below what would exhaust the memory.
inline constexpr qint64 kInputFileLimit = qint64(64) * 1024 * 1024;

// Reads the rest of an open device, but never more than limit + 1 bytes: one
// that holds more than limit bytes (a device that never ends included) fails
// with a message that says so; a file whose size is known to be larger fails
// before anything is read. A read error fails with the device's own reason.
Outcome<QByteArray> readBounded(QIODevice& device, qint64 limit = kInputFileLimit);

// Reads the file at path with readBounded, when it is a regular file (a link
// to one included). A named pipe, device, socket or folder is refused with a
// message that says so, without a blocking read: the file is opened without
// waiting for a writer and its type checked on the open file before anything
// is read. A file that cannot be opened fails with the system's reason.
Outcome<QByteArray> readRegularFile(const QString& path, qint64 limit = kInputFileLimit);

}  // namespace platform
