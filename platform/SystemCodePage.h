#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The system's 8-bit code page: the ANSI code page on Windows, the locale's
// encoding elsewhere. Characters it cannot hold are written as '?'.
QByteArray toSystemCodePage(const QString& text);
QString fromSystemCodePage(const QByteArray& bytes);
// Whether that code page is UTF-8 (as on Linux; on Windows only when the
// system is set to it).
bool systemCodePageIsUtf8();

}  // namespace platform
