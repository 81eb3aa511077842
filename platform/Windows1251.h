#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// Windows-1251, the Cyrillic code page of Windows, which text files made on a
// Russian Windows desktop come in. Bytes below 0x80 are ASCII; each byte from
// 0x80 up stands for one character of the code page (0x98, which the code page
// leaves unused, for U+0098), so that decoding never fails and encoding the
// decoded text gives back the same bytes.
QString fromWindows1251(QByteArrayView bytes);

// The text in Windows-1251; a character the code page has no byte for becomes '?'.
QByteArray toWindows1251(QStringView text);

}  // namespace platform
