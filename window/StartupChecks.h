#pragma once

#include <QString>

// The three checks the window makes when it first shows, as a pure function of
// the program's folder, so that they can be tested on any path.
namespace window::startup {

enum class Problem {
    None,
    InsideArchive,  // the folder path holds "Rar$": started from inside an archive
    TempFolder,     // the folder path holds "\Temp\" in any letter case
    TlsMissing,     // the TLS library the run's connections need is missing
};

// The first check that fails, in the order archive, temporary folder, TLS
// library. '/' counts as '\' so that the folder test works on every platform.
Problem check(const QString& programFolder, bool tlsLibraryAvailable);

// The caption and text of the message box that reports a problem (empty for None).
QString caption();
QString message(Problem problem);

}  // namespace window::startup
