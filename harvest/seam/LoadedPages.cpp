/*
 * Pairs a list ordered by use with a hash from address to list position, so a hit, a move to the
 * front and an eviction need no scan.
 */
#include "harvest/seam/LoadedPages.h"

namespace harvest {

const LoadedPages::Page* LoadedPages::find(const QString& url)
{
    const auto found = m_byUrl.constFind(url);
    if (found == m_byUrl.constEnd())
        return nullptr;
    // Splicing relinks the node in place, so the iterators stored in the hash stay valid.
    m_order.splice(m_order.begin(), m_order, *found);
    return &m_order.front().page;
}

void LoadedPages::keep(const QString& url, Page page)
{
    if (const auto found = m_byUrl.constFind(url); found != m_byUrl.constEnd()) {
        (*found)->page = std::move(page);
        m_order.splice(m_order.begin(), m_order, *found);
        return;
    }
    m_order.push_front(Entry{url, std::move(page)});
    m_byUrl.insert(url, m_order.begin());
    if (m_order.size() > static_cast<size_t>(kCapacity)) {
        // The hash entry must go first: its key is read from the list entry that pop_back
        // destroys.
        m_byUrl.remove(m_order.back().url);
        m_order.pop_back();
    }
}

void LoadedPages::clear()
{
    m_order.clear();
    m_byUrl.clear();
}

}  // namespace harvest
