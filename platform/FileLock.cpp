#include "platform/FileLock.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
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
    // Windows locks byte ranges, and a locked range cannot be read or written
    // through another handle, not even the run's own: the lock is taken on
    // the last byte a file can have, which no table reaches. Opened so that
    // the file can still be written, renamed and replaced by the run.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failed(u"не удалось открыть "_s + path + u": "_s + qt_error_string(static_cast<int>(GetLastError())));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return failed(path + u" — не обычный файл"_s);
    }
    OVERLAPPED last{};
    last.Offset = 0xFFFFFFFEu;
    last.OffsetHigh = 0x7FFFFFFFu;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &last)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return failed(u"файл "_s + path + u" занят другим сбором, который ещё идёт"_s);
        return failed(u"не удалось заблокировать "_s + path + u": "_s + qt_error_string(static_cast<int>(error)));
    }
    return std::shared_ptr<FileLock>(new FileLock(reinterpret_cast<std::intptr_t>(handle)));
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
#ifdef Q_OS_WIN
    // Closing the handle releases its lock.
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
#else
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
#endif
}

}  // namespace platform
