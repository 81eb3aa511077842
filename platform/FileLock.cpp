#include "platform/FileLock.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

using namespace Qt::StringLiterals;

namespace platform {

Outcome<std::shared_ptr<FileLock>> FileLock::take(const QString& path)
{
#ifdef Q_OS_WIN
    // Windows: LockFileEx on a handle kept open would do the same; until then
    // no lock is taken there.
    Q_UNUSED(path);
    return std::shared_ptr<FileLock>(new FileLock(-1));
#else
    // O_NONBLOCK: a FIFO under the name must not hold the run at its opening.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return failed(u"не удалось открыть "_s + path + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return failed(path + u" — не обычный файл"_s);
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(handle);
        if (error == EWOULDBLOCK)
            return failed(u"файл "_s + path + u" занят другим сбором, который ещё идёт"_s);
        return failed(u"не удалось заблокировать "_s + path + u": "_s + QString::fromLocal8Bit(std::strerror(error)));
    }
    return std::shared_ptr<FileLock>(new FileLock(handle));
#endif
}

FileLock::~FileLock()
{
#ifndef Q_OS_WIN
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

}  // namespace platform
