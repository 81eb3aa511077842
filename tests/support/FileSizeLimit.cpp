/*
 * Lowers the soft file-size limit on construction and restores it on destruction; outside Unix it
 * does nothing.
 */
#include "tests/support/FileSizeLimit.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <csignal>
#endif

namespace testsupport {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_oldSoft = limit.rlim_cur;
    // Done before the limit drops, since the signal's default action ends the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
    Q_UNUSED(bytes);
#endif
}

FileSizeLimit::~FileSizeLimit()
{
#ifdef Q_OS_UNIX
    if (m_active) {
        // setrlimit sets both limits, so the hard one is read and passed back unchanged.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(m_oldSoft);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (m_oldHandler != nullptr)
        std::signal(SIGXFSZ, m_oldHandler);
#endif
}

}  // namespace testsupport
