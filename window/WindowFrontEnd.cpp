/*
 * Passes a run's reports to the window's controls. Only invoke() changes threads; the other
 * reporting methods touch the widgets directly, so they have to be called on the window's thread,
 * from inside a function given to invoke().
 */
#include "window/WindowFrontEnd.h"

#include "harvest/frontend/FrontEndTexts.h"
#include "window/GradientProgressBar.h"
#include "window/MemoText.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QThread>

using namespace Qt::StringLiterals;

namespace window {

WindowFrontEnd::WindowFrontEnd(QObject& context, QPlainTextEdit& log, GradientProgressBar& bar, QList<QWidget*> inputs)
    : m_context(context), m_log(log), m_bar(bar), m_inputs(std::move(inputs))
{
}

void WindowFrontEnd::invoke(const std::function<void()>& fn)
{
    // Checked only before the call is posted: a report already queued still runs after detach().
    if (m_detached.load())
        return;
    // A blocking queued call to the current thread would deadlock, hence the direct call.
    if (QThread::currentThread() == m_context.thread()) {
        fn();
        return;
    }
    // Capturing fn by reference works because the caller is blocked until it has run.
    QMetaObject::invokeMethod(
        &m_context, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void WindowFrontEnd::clearLog()
{
    m_log.clear();
}

void WindowFrontEnd::addLogLine(const QString& line)
{
    m_log.appendPlainText(line);
}

QStringList WindowFrontEnd::logLines() const
{
    return memo::lines(memo::text(m_log));
}

void WindowFrontEnd::setProgress(int position, int maximum)
{
    // The window's own event loop keeps running between reports, so there is
    // nothing to process here: the repaint is scheduled by the bar.
    m_bar.setRange(maximum);
    // Set after the range, so that it is limited by the new maximum; the hint then reads the
    // limited values back from the bar.
    m_bar.setPosition(position);
    m_bar.setToolTip(harvest::progressHint(m_bar.position(), m_bar.maximum()));
}

void WindowFrontEnd::setInputsEnabled(bool enabled)
{
    for (QWidget* input : std::as_const(m_inputs))
        input->setEnabled(enabled);
}

void WindowFrontEnd::detach()
{
    m_detached.store(true);
}

}  // namespace window
