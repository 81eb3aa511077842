#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// How a text file of the operator's is encoded: the encoding its byte-order mark
// names (UTF-8, UTF-16 LE or BE); without a mark, the system's 8-bit code page,
// except that bytes which are not valid UTF-8 are Windows-1251 on every system
// (a file made on a Russian Windows desktop).
enum class TextEncoding { SystemCodePage, Utf8, Utf16LE, Utf16BE, Windows1251 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::SystemCodePage;
};

// The text of a file's bytes (without its byte-order mark), and their encoding.
DecodedText decodeText(const QByteArray& bytes);

// The bytes of a file: the encoding's byte-order mark (none for the 8-bit code
// pages), then the text.
QByteArray encodeText(const QString& text, TextEncoding encoding);

}  // namespace platform
