#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

// The key phrases and subject words of a command-line run, as the window's
// text boxes would hold them.
namespace cli {

// The lines of a list file (--keys, --subjects), read as the window reads
// "keys.txt": the encoding a byte-order mark names (UTF-8, UTF-16), otherwise
// the system's 8-bit code page, or Windows-1251 when the bytes are not valid
// UTF-8; lines end at CR LF, CR or LF; a line break at the very end adds no
// line. A failure says why the file cannot be read.
platform::Outcome<QStringList> readListFile(const QString& path);

// True when no line holds anything but blanks and control characters: the
// window then starts no run.
bool isBlankList(const QStringList& lines);

}  // namespace cli
