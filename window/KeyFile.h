#pragma once

#include "platform/Outcome.h"
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

// The key files "keys.txt" and "keys2.txt": plain text, one entry per line.
// A file is read in the encoding its byte-order mark names (UTF-8, UTF-16 LE or
// BE), otherwise in the system's 8-bit code page, or in Windows-1251 when its
// bytes are not valid UTF-8 (a file made on Windows); it is written back in the
// encoding it was read in, with that encoding's byte-order mark if it has one.
namespace window::keyfile {

using Encoding = platform::TextEncoding;
using Decoded = platform::DecodedText;

inline Decoded decode(const QByteArray& bytes)
{
    return platform::decodeText(bytes);
}

inline QByteArray encode(const QString& text, Encoding encoding)
{
    return platform::encodeText(text, encoding);
}

// The decoded content of the file; a failure says why it could not be read.
platform::Outcome<Decoded> read(const QString& path);

// Replaces the file with text (lines separated as they stand in text). The old
// file stays whole when writing fails; a failure says why.
platform::Outcome<> write(const QString& path, const QString& text, Encoding encoding);

}  // namespace window::keyfile
