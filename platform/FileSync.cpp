/*
 * Empties Qt's own write buffer before asking the system to sync, since bytes still held there
 * would miss the disk.
 */
#include "platform/FileSync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace platform {

bool syncToDisk(QFile& file)
{
    if (!file.flush())
        return false;
    const int handle = file.handle();
    if (handle < 0)
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(handle))) != 0;
#else
    return fsync(handle) == 0;
#endif
}

}  // namespace platform
