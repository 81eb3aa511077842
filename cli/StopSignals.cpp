#include "cli/StopSignals.h"

#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace cli {

namespace {

// Signals received so far. Lock-free, so the handler may touch it.
std::atomic<int> g_signals{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int /*signal*/)
{
    if (g_signals.fetch_add(1) >= 1)
        std::_Exit(StopSignals::kImmediateExitStatus);
}

#ifdef Q_OS_WIN
// Ctrl+C, Ctrl+Break and closing the console window. The console's events
// come on a thread of their own; closing the window ends the process once
// this handler returns, so it waits (Windows grants about five seconds) while
// the run stops and saves its files, and the main thread ends the process.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    constexpr DWORD kCloseGrace = 4500;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            onStopSignal(SIGINT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            onStopSignal(SIGINT);
            Sleep(kCloseGrace);
            return TRUE;
        default:
            return FALSE;
    }
}
#endif

}  // namespace

StopSignals::StopSignals()
{
    g_signals.store(0);
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#endif
    // A process started with Ctrl+C ignored (in the background, under nohup)
    // keeps ignoring it.
    if (std::signal(SIGINT, onStopSignal) == SIG_IGN) {
        std::signal(SIGINT, SIG_IGN);
        m_intIgnored = true;
    }
    std::signal(SIGTERM, onStopSignal);
#ifdef SIGHUP
    // The terminal closed: as Stop, so that the run still ends through its
    // cleanup (summary, report, log). A process started with it ignored
    // (under nohup) keeps ignoring it.
    if (std::signal(SIGHUP, onStopSignal) == SIG_IGN) {
        std::signal(SIGHUP, SIG_IGN);
        m_hupIgnored = true;
    }
#endif
}

StopSignals::~StopSignals()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#endif
    std::signal(SIGINT, m_intIgnored ? SIG_IGN : SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#ifdef SIGHUP
    std::signal(SIGHUP, m_hupIgnored ? SIG_IGN : SIG_DFL);
#endif
}

bool StopSignals::takeRequest()
{
    const int received = g_signals.load();
    if (received == m_seen)
        return false;
    m_seen = received;
    return true;
}

}  // namespace cli
