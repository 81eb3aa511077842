#pragma once

#include <QObject>
#include <QTimer>

// Ctrl+C (SIGINT) and SIGTERM as the window's Stop button: the first one
// emits stopRequested() on the thread that owns this object (polled every
// 50 ms from a flag the signal handler sets); the second one ends the process
// at once with exit status 130. Install once per process. Ctrl+C that was
// ignored when the process started stays ignored.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Exit status of a process ended by the second signal.
    static constexpr int kImmediateExitStatus = 130;

Q_SIGNALS:
    void stopRequested();

private:
    void poll();

    QTimer m_timer;
    int m_seen = 0;
    bool m_intIgnored = false;
};
