#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The key phrases and subject words of a command-line run, as the window's
// text boxes would hold them.
namespace cli {

// The lines of a list file (--keys, --subjects), read as the window reads
// "keys.txt": the encoding a byte-order mark names (UTF-8, UTF-16), otherwise
// the system's 8-bit code page, or Windows-1251 when the bytes are not valid
// UTF-8; lines end at CR LF, CR or LF; a line break at
// the very end adds no line. nullopt with the reason in error when the file
// cannot be read.
std::optional<QStringList> ReadListFile(const QString& path, QString& error);

// True when no line holds anything but blanks and control characters: the
// window then starts no run.
bool IsBlankList(const QStringList& lines);

// The message for a key list without a phrase, as the window shows it.
QString EmptyKeyListMessage();

}  // namespace cli
