#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// How a text file of the operator's is encoded: the encoding its byte-order mark
// names (UTF-8, UTF-16 LE or BE); without a mark, the system's 8-bit code page,
// except that bytes which are not valid UTF-8 are Windows-1251 on every system
// (a file made on a Russian Windows desktop), and that valid UTF-8 beyond ASCII
// is UTF-8 where the system's code page is another one (Notepad on Windows 10
// and later saves UTF-8 without a mark; read in the ANSI code page, its letters
// would turn into others).
enum class TextEncoding { SystemCodePage, Utf8, Utf16LE, Utf16BE, Windows1251, Utf8NoMark };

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
