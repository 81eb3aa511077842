#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading and writing the files a test makes or looks at.
namespace testsupport {

// The bytes of the file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Replaces the file with bytes; false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);
// Copies the files of every subfolder of source (the demo portal's fixture
// plans) into subfolders of the same names under target; false on a failure.
bool copyFixturePlans(const QString& source, const QString& target);
// The names of the files in folder that match pattern ("data*.csv"), by name.
QStringList filesIn(const QString& folder, const QString& pattern);
// The lines of a positions table file without its byte-order mark and line
// ends; empty when the file does not end with a whole line (CR LF).
QList<QByteArray> tableLines(const QString& path);
// Whether path still is the link QFile::link planted there: a symbolic link on
// POSIX; on Windows, where QFile::link makes a shell shortcut (an ordinary file
// that starts with the shortcut header), that shortcut file.
bool isPlantedLink(const QString& path);
// Whether the system's 8-bit code page holds Cyrillic letters (UTF-8 on Linux,
// 1251 on a Russian Windows; not 1252, a Western Windows), so that what the
// program writes in it (its log file) can be read back as Russian text.
bool systemCodePageHoldsCyrillic();

}  // namespace testsupport
