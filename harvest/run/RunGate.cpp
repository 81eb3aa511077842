/*
 * Lets one thread pause or stop another through a mutex, a condition variable and two flags. The
 * waits recheck their flags on waking, so a stop ends them early, while a release ends only the
 * wait for a hold.
 */
#include "harvest/run/RunGate.h"

#include "harvest/seam/Pacing.h"
#include "harvest/seam/RunEvents.h"
#include "platform/Tick.h"

namespace harvest {

namespace {

// The step of the pacing wait.
constexpr std::chrono::milliseconds kWaitStep{100};

}  // namespace

void RunGate::hold()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void RunGate::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_changed.notify_all();
}

bool RunGate::isHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void RunGate::terminate()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that a waiter cannot miss the wake-up between testing the flag and
        // falling asleep.
        m_terminated.store(true);
        m_held = false;
    }
    m_changed.notify_all();
}

bool RunGate::isTerminated() const
{
    return m_terminated.load();
}

const std::atomic<bool>& RunGate::terminatedFlag() const
{
    return m_terminated;
}

void RunGate::holdPoint()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_held || m_terminated.load(); });
}

void RunGate::sleepUnlessTerminated(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, duration, [this] { return m_terminated.load(); });
}

// Time spent held counts towards the interval. The steps can overshoot it: 250 ms is found to have
// passed at about 300 ms.
void RunGate::WaitInterval(quint32 intervalMs)
{
    for (;;) {
        holdPoint();
        if (isTerminated())
            break;
        if (!m_requestDone || elapsedMs(platform::tickCount(), LastRequestTick) >= intervalMs)
            break;
        sleepUnlessTerminated(kWaitStep);
    }
    if (isTerminated())
        throw RunStopped{};
}

void RunGate::requestReturned()
{
    // PacedFetch() gets here only after a successful fetch, so a failed one leaves the earlier
    // tick in force.
    LastRequestTick = platform::tickCount();
    m_requestDone = true;
}

}  // namespace harvest
