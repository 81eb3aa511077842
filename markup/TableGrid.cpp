/*
 * Resolves overlapping spans into one cell index per place, a row at a time. Each row needs
 * beginRow first, then firstUncovered and place, then endRow. Writes share one pool, and both the
 * column stacks and the free list are chains of indices through it, so growing the pool breaks no
 * link.
 */
#include "markup/TableGrid.h"

#include <algorithm>
#include <limits>

namespace markup {

TableGrid::TableGrid(qsizetype width)
    : m_width(width),
      m_top(size_t(width), -1),
      m_coverEnd(size_t(width), 0),
      m_nextFree(size_t(width) + 1, qint32(width))
{
}

void TableGrid::beginRow()
{
    const qsizetype r = ++m_row;
    m_pendingCover.clear();
    // A place is covered when a write from an earlier row reaches past row r;
    // writes of the row itself (start r) are held back until the row ends.
    auto next = qint32(m_width);
    for (qsizetype c = m_width - 1; c >= 0; --c) {
        if (m_coverEnd[size_t(c)] <= r)
            next = qint32(c);
        m_nextFree[size_t(c)] = next;
    }
}

qsizetype TableGrid::firstUncovered(qsizetype c) const
{
    return c >= m_width ? m_width : m_nextFree[size_t(c)];
}

void TableGrid::place(qint32 cell, qsizetype c, qsizetype end, qint64 rowspan)
{
    // Row 2 with rowspan 3 gives 5, so rows 2 to 4 can show the cell. The cap keeps the sum within
    // qint32.
    const qint32 endRow = qint32(std::min<qint64>(m_row + rowspan, std::numeric_limits<qint32>::max()));
    for (; c < end; ++c) {
        qint32& top = m_top[size_t(c)];
        while (top >= 0 && m_writes[size_t(top)].endRow <= endRow)
            top = pop(top);
        // The reference top points into m_top, not m_writes, so it stays valid when the pool grows
        // here.
        top = newWrite({cell, endRow, top});
        if (endRow > m_row + 1)
            m_pendingCover.emplace_back(qint32(c), endRow);
    }
}

void TableGrid::endRow()
{
    m_places.resize(m_places.size() + size_t(m_width));
    qint32* out = m_places.data() + m_row * m_width;
    for (qsizetype c = 0; c < m_width; ++c) {
        qint32& top = m_top[size_t(c)];
        while (top >= 0 && m_writes[size_t(top)].endRow <= m_row)
            top = pop(top);
        out[c] = top >= 0 ? m_writes[size_t(top)].cell : -1;
    }
    for (const auto& [column, endRow] : m_pendingCover) {
        qint32& coverEnd = m_coverEnd[size_t(column)];
        // A longer span from above may lie under a shorter new one: with 5 stored and 3 pending,
        // row 4 stays covered.
        coverEnd = std::max(coverEnd, endRow);
    }
}

qint32 TableGrid::newWrite(const Write& write)
{
    if (m_free < 0) {
        m_writes.push_back(write);
        return qint32(m_writes.size() - 1);
    }
    const qint32 index = m_free;
    m_free = m_writes[size_t(index)].below;
    m_writes[size_t(index)] = write;
    return index;
}

qint32 TableGrid::pop(qint32 top)
{
    Write& write = m_writes[size_t(top)];
    // Read first, because the free list reuses the same field.
    const qint32 below = write.below;
    write.below = m_free;
    m_free = top;
    return below;
}

}  // namespace markup
