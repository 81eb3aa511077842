#pragma once

#include <QByteArray>
#include <QStringList>

namespace platform {

// The lines of one of the operator's text files (a key list, "proxy.txt"), as a
// list box loads them: a UTF-8 or UTF-16 byte-order mark selects that encoding,
// otherwise the system's code page, or Windows-1251 for bytes that are not valid
// UTF-8 (see decodeText); lines end at CR LF, CR or LF; a line break at the very
// end adds no line.
QStringList textFileLines(const QByteArray& bytes);

}  // namespace platform
