/*
 * Adds to the console front end a record of progress reports and a switch that drops invoked
 * calls. Its overrides pass on to the base class.
 */
#include "tests/support/RecordingFrontEnd.h"

#include "tests/support/LogLines.h"

namespace testsupport {

RecordingFrontEnd::RecordingFrontEnd() : harvest::ConsoleFrontEnd(nullptr)
{
    setQuiet(true);
}

void RecordingFrontEnd::detach()
{
    m_detached.store(true);
}

void RecordingFrontEnd::invoke(const std::function<void()>& fn)
{
    // After detach() fn is dropped, not queued, so it will not run later.
    if (!m_detached.load())
        harvest::ConsoleFrontEnd::invoke(fn);
}

void RecordingFrontEnd::setProgress(int position, int maximum)
{
    harvest::ConsoleFrontEnd::setProgress(position, maximum);
    // Taken after the base call, so that the base class does not work under this mutex.
    std::lock_guard lock(m_reportsMutex);
    m_reports.emplace_back(position, maximum);
}

std::vector<std::pair<int, int>> RecordingFrontEnd::progressReports() const
{
    std::lock_guard lock(m_reportsMutex);
    return m_reports;
}

QStringList RecordingFrontEnd::messages() const
{
    return messagesOf(logLines());
}

}  // namespace testsupport
