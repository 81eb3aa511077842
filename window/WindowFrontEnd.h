#pragma once

#include "harvest/frontend/RunFrontEnd.h"

#include <QList>
#include <QString>

#include <atomic>

class QObject;
class QPlainTextEdit;
class QWidget;

namespace window {

class GradientProgressBar;

// Carries out a run's reports on the window's controls. invoke() runs the
// report on the thread of the context object (the window's thread) and waits
// for it; called on that thread already, it runs the report directly. Once
// detached (the window is going away) it drops every report.
class WindowFrontEnd : public harvest::RunFrontEnd {
public:
    WindowFrontEnd(QObject& context, QPlainTextEdit& log, GradientProgressBar& bar, QList<QWidget*> inputs);

    void invoke(const std::function<void()>& fn) override;
    void clearLog() override;
    void addLogLine(const QString& line) override;
    QStringList logLines() const override;
    void setProgress(int position, int maximum) override;
    void setInputsEnabled(bool enabled) override;

    // From now on reports are dropped, not carried out. Any thread.
    void detach();

private:
    QObject& m_context;
    QPlainTextEdit& m_log;
    GradientProgressBar& m_bar;
    QList<QWidget*> m_inputs;
    std::atomic<bool> m_detached{false};
};

}  // namespace window
