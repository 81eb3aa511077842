#pragma once

#include <QByteArray>
#include <QString>

#include "platform/TextEncoding.h"

// The key files "keys.txt" and "keys2.txt": plain text, one entry per line.
// A file is read in the encoding its byte-order mark names (UTF-8, UTF-16 LE or
// BE), otherwise in the system's 8-bit code page, or in Windows-1251 when its
// bytes are not valid UTF-8 (a file made on Windows); it is written back in the
// encoding it was read in, with that encoding's byte-order mark if it has one.
namespace keyfile {

using Encoding = platform::TextEncoding;
using Decoded = platform::DecodedText;

inline Decoded Decode(const QByteArray& bytes)
{
    return platform::DecodeText(bytes);
}

inline QByteArray Encode(const QString& text, Encoding encoding)
{
    return platform::EncodeText(text, encoding);
}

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
