#include "harvest/run/RunEndNotice.h"

#include <QObject>

namespace harvest {

void RunEndNotice::record(Facts facts)
{
    std::lock_guard lock(m_mutex);
    m_facts = std::move(facts);
}

void RunEndNotice::publish(QObject* selfToFree)
{
    std::lock_guard lock(m_mutex);
    m_isPublished = true;
    // deleteLater() only posts the deletion to the object's own thread; should
    // it come while this thread is still finishing, its destructor waits.
    if (selfToFree != nullptr)
        selfToFree->deleteLater();
    m_published.notify_all();
}

bool RunEndNotice::waitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_published.wait_for(lock, timeout, [this] { return m_isPublished; });
}

RunEndNotice::Facts RunEndNotice::facts() const
{
    std::lock_guard lock(m_mutex);
    return m_facts;
}

}  // namespace harvest
