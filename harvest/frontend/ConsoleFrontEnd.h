#pragma once

#include "harvest/frontend/RunFrontEnd.h"

#include <QStringList>

#include <cstdio>
#include <mutex>

namespace harvest {

// A front end without a window: reports are carried out directly on the run's
// thread. Log lines are kept (for the log file) and, unless quiet, printed to
// standard output as they come. Progress can be drawn on a terminal by a
// subclass or by the command line.
class ConsoleFrontEnd : public RunFrontEnd {
public:
    explicit ConsoleFrontEnd(std::FILE* out = stdout);

    void setQuiet(bool quiet);

    void invoke(const std::function<void()>& fn) override;
    void clearLog() override;
    void addLogLine(const QString& line) override;
    QStringList logLines() const override;
    void setProgress(int position, int maximum) override;
    void setInputsEnabled(bool enabled) override;

    // Read from any thread (tests).
    bool inputsEnabled() const;
    int progressPosition() const;
    int progressMaximum() const;

private:
    mutable std::mutex m_mutex;
    std::FILE* m_out;
    bool m_quiet = false;
    QStringList m_lines;
    bool m_inputsEnabled = true;
    int m_position = 0;
    int m_maximum = 0;
};

}  // namespace harvest
