/*
 * Keeps a run's log, progress and input state in memory behind one mutex, so that other threads
 * can read them while the run reports.
 */
#include "harvest/frontend/ConsoleFrontEnd.h"

#include "platform/Terminal.h"

namespace harvest {

ConsoleFrontEnd::ConsoleFrontEnd(std::FILE* out) : m_out(out)
{
}

void ConsoleFrontEnd::setQuiet(bool quiet)
{
    std::lock_guard lock(m_mutex);
    m_quiet = quiet;
}

void ConsoleFrontEnd::invoke(const std::function<void()>& fn)
{
    // Runs fn at once on the calling thread and without the mutex, so fn may call the other
    // methods without deadlock.
    fn();
}

void ConsoleFrontEnd::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

void ConsoleFrontEnd::addLogLine(const QString& line)
{
    std::lock_guard lock(m_mutex);
    m_lines.append(line);
    if (!m_quiet && m_out != nullptr) {
        // Printed while the mutex is held, so lines appear in the order they are stored.
        platform::writeText(m_out, line + QLatin1Char('\n'));
    }
}

QStringList ConsoleFrontEnd::logLines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void ConsoleFrontEnd::setProgress(int position, int maximum)
{
    std::lock_guard lock(m_mutex);
    m_maximum = maximum;
    // A position of 12 with maximum 10 is stored as 10; a negative maximum gives position 0.
    m_position = qBound(0, position, qMax(0, maximum));
}

void ConsoleFrontEnd::setInputsEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_inputsEnabled = enabled;
}

bool ConsoleFrontEnd::inputsEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_inputsEnabled;
}

int ConsoleFrontEnd::progressPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

int ConsoleFrontEnd::progressMaximum() const
{
    std::lock_guard lock(m_mutex);
    return m_maximum;
}

}  // namespace harvest
