#pragma once

#include <QtGlobal>

namespace testsupport {

// Limits the size of every file this process writes to bytes while the object
// lives (the soft RLIMIT_FSIZE; the old limit comes back afterwards), with
// SIGXFSZ ignored, so that a write past the limit fails with EFBIG as on a
// full disk. For tests that run one at a time in their process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit is in force (false on systems without it).
    bool active() const { return m_active; }
    // Whether this system has such a limit at all (Windows has none).
    static constexpr bool available()
    {
#ifdef Q_OS_UNIX
        return true;
#else
        return false;
#endif
    }

private:
    bool m_active = false;
    quint64 m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

}  // namespace testsupport
