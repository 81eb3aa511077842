#pragma once

#include <QString>

namespace platform {

// The folder of the program's executable, with a '/' at its end. Uses the
// application object when there is one, the executable's own path otherwise.
QString programFolder();

// The folder in the form the operator's platform writes it: '\' separators on
// Windows, '/' elsewhere; always with a separator at its end.
QString nativeFolder(const QString& folder);

}  // namespace platform
