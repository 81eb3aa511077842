#pragma once

#include "platform/Outcome.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// Output files that are never written through a name someone else placed:
// each is created only where nothing has its name yet (no file, folder, device
// or symbolic link, not even one whose target is missing), and renamed only
// onto a free name. A file of another run is never truncated or replaced.
namespace platform {

// Whether anything has the name path; a symbolic link is not followed.
bool nameTaken(const QString& path);

// Creates path and opens it for writing with the extra mode flags given
// (Unbuffered, ReadWrite) only when nothing has that name. A failure says why;
// nameTaken(path) then tells whether the name was taken.
Outcome<std::unique_ptr<QFile>> createNewFile(const QString& path, QIODevice::OpenMode extra = {});

// Creates a new unbuffered file with a name of its own in folder (prefix, a
// random part, ".part"), for a file that is renamed to its name once complete.
Outcome<std::unique_ptr<QFile>> createPartFile(const QString& folder, const QString& prefix);

// Writes all of bytes to file (opened unbuffered): a short write is followed
// by another for the rest, whose failure gives the system's reason (a full
// disk, a file size limit).
Outcome<> writeAll(QFile& file, QByteArrayView bytes);

// Renames the file from to to only when nothing has the name to (atomically
// where the file system can); never replaces what is there.
Outcome<> renameWithoutReplacing(const QString& from, const QString& to);

// Puts the file from in the place of whatever has the name to, atomically:
// to names the old file or the new one, never neither. For a file of this
// run's own rewritten whole (a table it holds the lock of, a print-form copy);
// a symbolic link at to is replaced, not followed. A failure gives the
// system's reason.
Outcome<> replaceFile(const QString& from, const QString& to);

// How many ticks from the first one are tried before a name is given up on.
inline constexpr int kTickTries = 10000;

// The tick count after tick by steps (wrapping as the counter does).
qint32 tickAfter(qint32 tick, int steps);

// Takes the first free name of a kind that carries a tick: for tick, tick + 1,
// … (kTickTries of them), pathFor(t) is the name; a tick whose name is taken,
// or for which othersFree(t) says no (names that go with it), is passed over,
// and so is one whose name another took between the look and take(path).
// take(path) creates or renames the file; a failure of take for any other
// reason ends the search with that failure.
Outcome<qint32> takeFreeTick(qint32 tick, const std::function<QString(qint32)>& pathFor,
                             const std::function<Outcome<>(const QString&)>& take,
                             const std::function<bool(qint32)>& othersFree = {});

}  // namespace platform
