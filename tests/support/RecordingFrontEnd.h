#pragma once

#include "harvest/frontend/ConsoleFrontEnd.h"

#include <QStringList>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport {

// A quiet console front end that also keeps every progress report, for tests
// that look at what a run reported.
class RecordingFrontEnd : public harvest::ConsoleFrontEnd {
public:
    RecordingFrontEnd();

    // Once detached, every report is dropped, as a window that has gone away
    // drops them. Any thread.
    void detach();

    void invoke(const std::function<void()>& fn) override;
    void setProgress(int position, int maximum) override;

    // Every (position, maximum) reported, in order.
    std::vector<std::pair<int, int>> progressReports() const;
    // The messages of the log, timestamps cut off.
    QStringList messages() const;

private:
    std::atomic<bool> m_detached{false};
    mutable std::mutex m_reportsMutex;
    std::vector<std::pair<int, int>> m_reports;
};

}  // namespace testsupport
