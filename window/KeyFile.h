#pragma once

#include <QByteArray>
#include <QString>

// The key files "keys.txt" and "keys2.txt": plain text, one entry per line.
// A file is read in the encoding its byte-order mark names (UTF-8, UTF-16 LE or
// BE), otherwise in the system's 8-bit code page; it is written back in the
// encoding it was read in, with that encoding's byte-order mark.
namespace keyfile {

enum class Encoding { SystemCodePage, Utf8, Utf16LE, Utf16BE };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::SystemCodePage;
};

// The text of a file's bytes, and the encoding they were in.
Decoded Decode(const QByteArray& bytes);
// The bytes of a file: the byte-order mark of the encoding (none for the 8-bit
// code page), then the text.
QByteArray Encode(const QString& text, Encoding encoding);

struct ReadResult {
    bool ok = false;
    Decoded content;
    QString error;  // why the file could not be read, when !ok
};
ReadResult Read(const QString& path);

// Replaces the file with text (lines separated as they stand in text). The old
// file stays whole when writing fails. Returns an empty text on success, the
// reason otherwise.
QString Write(const QString& path, const QString& text, Encoding encoding);

}  // namespace keyfile
