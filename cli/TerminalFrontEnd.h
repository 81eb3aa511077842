#pragma once

#include "harvest/frontend/ConsoleFrontEnd.h"

#include <cstdio>
#include <mutex>

namespace cli {

// The console front end of plan-harvester-cli: log lines on standard output
// (unless quiet), and, when a bar stream is given (standard error on a
// terminal), a progress bar on its last line that log lines pass above.
// Reports are carried out on the run's thread; addStopLine() may be called from
// another thread and waits for a report under way.
class TerminalFrontEnd : public harvest::ConsoleFrontEnd {
public:
    // bar: where the progress bar is drawn; nullptr draws none.
    TerminalFrontEnd(std::FILE* out, std::FILE* bar);

    // Carries out a report of the run while holding the front end, so that the
    // stop line never falls inside a report (nor computes its timestamp while
    // a report computes one: the C library's time-zone state is shared).
    void invoke(const std::function<void()>& fn) override;
    void addLogLine(const QString& line) override;
    void setProgress(int position, int maximum) override;

    // What the window's Stop adds: the timestamped line "Останавливаем работу",
    // and the bar back at 0.
    void addStopLine();

    // Takes the bar off the terminal (the run has ended).
    void finish();

private:
    void eraseBar();
    void drawBar();

    std::recursive_mutex m_drawMutex;
    std::FILE* m_bar;
    bool m_barShown = false;
    bool m_finished = false;
};

}  // namespace cli
