#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The system's 8-bit code page: the ANSI code page on Windows, the locale's
// encoding elsewhere. Characters it cannot hold are written as '?'.
QByteArray toSystemCodePage(const QString& text);
QString fromSystemCodePage(const QByteArray& bytes);

}  // namespace platform
