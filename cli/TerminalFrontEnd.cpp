/*
 * Keeps a progress bar on the terminal's last line while log lines pass above it: each log line
 * erases the bar, is printed, and has the bar drawn again. One mutex covers these steps, so output
 * from two threads cannot mix.
 */
#include "cli/TerminalFrontEnd.h"

#include "cli/ProgressText.h"
#include "platform/LogTimestamp.h"
#include "platform/Terminal.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

constexpr int kBarCells = 30;

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::FILE* out, std::FILE* bar) : harvest::ConsoleFrontEnd(out), m_bar(bar)
{
}

void TerminalFrontEnd::invoke(const std::function<void()>& fn)
{
    // The mutex must be recursive: fn may call addLogLine() or setProgress(), which lock it again
    // on this thread.
    std::lock_guard lock(m_drawMutex);
    harvest::ConsoleFrontEnd::invoke(fn);
}

void TerminalFrontEnd::addLogLine(const QString& line)
{
    std::lock_guard lock(m_drawMutex);
    eraseBar();
    harvest::ConsoleFrontEnd::addLogLine(line);
    drawBar();
}

void TerminalFrontEnd::setProgress(int position, int maximum)
{
    std::lock_guard lock(m_drawMutex);
    harvest::ConsoleFrontEnd::setProgress(position, maximum);
    // After finish() a late report still updates the position but does not bring the bar back.
    if (m_bar != nullptr && !m_finished)
        m_barShown = true;
    drawBar();
}

void TerminalFrontEnd::addStopLine()
{
    std::lock_guard lock(m_drawMutex);
    addLogLine(platform::logTimestamp() + u": Останавливаем работу"_s);
    setProgress(0, progressMaximum());
}

void TerminalFrontEnd::finish()
{
    std::lock_guard lock(m_drawMutex);
    eraseBar();
    m_barShown = false;
    m_finished = true;
}

void TerminalFrontEnd::eraseBar()
{
    if (!m_barShown)
        return;
    std::fputs("\r\033[K", m_bar);
    std::fflush(m_bar);
}

void TerminalFrontEnd::drawBar()
{
    if (!m_barShown)
        return;
    // Clearing to the end of the line removes what a longer earlier bar left behind.
    platform::writeText(m_bar, QLatin1Char('\r') + cli::progressLine(progressPosition(), progressMaximum(), kBarCells) +
                                   QLatin1String("\033[K"));
}

}  // namespace cli
