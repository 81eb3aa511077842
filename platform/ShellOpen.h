#pragma once

#include <QString>

namespace platform {

// Asks the desktop shell to open a file with the program registered for its
// kind (xdg-open on Linux, the shell's "open" verb on Windows). Returns false
// when no such program could be started; never waits for it.
bool openWithShell(const QString& path);

}  // namespace platform
