#pragma once

namespace cli {

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) as the window's
// Stop button: the first one is
// reported by takeRequest(), polled by the main thread; the second one ends
// the process at once with exit status 130. Install once per process. Ctrl+C
// or SIGHUP that was ignored when the process started stays ignored.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True when a signal has arrived since the last call.
    bool takeRequest();

    // Exit status of a process ended by the second signal.
    static constexpr int kImmediateExitStatus = 130;

private:
    int m_seen = 0;
    bool m_intIgnored = false;
    bool m_hupIgnored = false;
};

}  // namespace cli
