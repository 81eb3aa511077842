#pragma once

#include <QString>

#include <cstdio>

namespace platform {

// Whether stream writes to a terminal (not a file or a pipe).
bool isTerminal(std::FILE* stream);

// Writes text to stream and flushes it. A file or a pipe gets the bytes of
// the system's text encoding (UTF-8 on Linux, UTF-8 on Windows too, so that
// a script reading the output gets the same bytes everywhere); a Windows
// console gets the characters themselves, the only way Cyrillic shows right
// there whatever its code page.
void writeText(std::FILE* stream, const QString& text);

}  // namespace platform
