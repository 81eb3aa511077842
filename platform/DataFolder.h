#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

namespace platform {

// Where the window keeps its files: the key lists, "proxy.txt", the client
// certificate and key, the tables, workbooks, print-form copies and logs.
struct DataFolder {
    QString folder;        // ends with '/'
    bool perUser = false;  // the user's own folder rather than the program's
};

// The choice, as a pure function of what the system says. The program's folder
// when the user can write into it and it is not one of the folders that
// installed programs live in (a copy run from its build or unpacked folder);
// otherwise the user's application data folder (an installed program). Without
// a user folder (no home folder known) the program's folder stays. Folders are
// compared with '/' separators and a '/' at their end, which the result has too.
DataFolder chooseDataFolder(const QString& programFolder, bool programFolderWritable,
                            const QStringList& installedProgramFolders, const QString& userDataFolder);

// The choice for this program: its folder, whether the user may write there,
// the system's program folders (on Linux /usr/bin, /usr/local/bin, /bin and
// the one the build installs into; on Windows none: a folder the user cannot
// write, such as Program Files, already sends the files to the user's folder)
// and the user's data folder (Qt's application data location, for example
// ~/.local/share/plan-harvester, the application's name must be set; on
// Windows %LOCALAPPDATA%\plan-harvester).
DataFolder windowDataFolder();

// Makes folder and its parents when missing; a failure says why it could not
// be made.
Outcome<> makeFolder(const QString& folder);

}  // namespace platform
