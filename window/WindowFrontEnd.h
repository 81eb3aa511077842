#pragma once

#include "harvest/RunFrontEnd.h"

#include <QList>
#include <QPointer>
#include <QString>

class GradientProgressBar;
class QObject;
class QPlainTextEdit;
class QWidget;

// Carries out a run's reports on the window's controls. invoke() runs the
// report on the thread of the context object (the window's thread) and waits
// for it; called on that thread already, it runs the report directly.
class WindowFrontEnd : public RunFrontEnd {
public:
    WindowFrontEnd(QObject& context, QPlainTextEdit& log, GradientProgressBar& bar, QList<QWidget*> inputs);

    void invoke(const std::function<void()>& fn) override;
    void clearLog() override;
    void addLogLine(const QString& line) override;
    QStringList logLines() const override;
    void setProgress(int position, int maximum) override;
    void setInputsEnabled(bool enabled) override;

    // The bar's hint for a position and maximum: "%d из %d, осталось %d".
    static QString ProgressHint(int position, int maximum);

private:
    QObject& m_context;
    QPlainTextEdit& m_log;
    GradientProgressBar& m_bar;
    QList<QWidget*> m_inputs;
};
