#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace harvest {

// Pause, stop and the pacing wait of one run. The front end's thread holds,
// releases and terminates the run; the run's thread passes its checkpoints and
// waits here. A hold never catches the run inside a report: it takes effect at
// the next checkpoint (each step of the pacing wait, before and after each
// request). A terminated run is released and every wait ends at once.
class RunGate {
public:
    // ---- The front end's thread ----
    void hold();
    void release();
    bool isHeld() const;
    // Sets the termination flag and releases a held run.
    void terminate();

    // ---- Any thread ----
    bool isTerminated() const;
    // The termination flag itself, for the HTTP client to cut a request short.
    const std::atomic<bool>& terminatedFlag() const;

    // ---- The run's thread ----
    // A checkpoint: waits while the run is held and not terminated.
    void holdPoint();
    // Sleeps up to duration; returns early when the run is terminated.
    void sleepUnlessTerminated(std::chrono::milliseconds duration);
    // The pacing wait before a paced request: in steps of 100 ms, each a
    // checkpoint, until intervalMs have passed since the last paced request
    // returned (measured on the system's 32-bit tick, so that its wrap-around
    // does no harm). The first request of a run is not delayed. Raises
    // RunStopped when the run is terminated.
    void WaitInterval(quint32 intervalMs);
    // A paced request returned without error: the next wait counts from now.
    void requestReturned();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;  // guarded by m_mutex
    std::atomic<bool> m_terminated{false};
    // The run's thread only.
    quint32 LastRequestTick = 0;
    bool m_requestDone = false;  // a paced request has returned: pacing applies
};

}  // namespace harvest
