/*
 * Finds the rows one after another and sums the colspans in each, resuming at m_walk on every
 * call. A separate mark, m_checked, makes the line break check take in the text between rows too,
 * without checking a stretch twice.
 */
#include "markup/TableRowCutter.h"

#include "markup/CellTags.h"
#include "markup/PageLines.h"
#include "markup/TagScan.h"

#include <algorithm>

namespace markup {

namespace {

qint64 rowSpanSum(QStringView row, qsizetype from)
{
    qint64 sum = 0;
    qsizetype t = scan::findTag(row, from, u"<td");
    while (t >= 0) {
        const qsizetype tagEnd = celltags::tagEnd(row, t);
        sum += celltags::colspan(row.mid(t, tagEnd - t));
        t = scan::findTag(row, tagEnd, u"<td");
    }
    return sum;
}

}  // namespace

bool TableRowCutter::next(RowRange& row, qint64& spanSum)
{
    if (m_done)
        return false;
    const qsizetype begin = scan::findTag(m_table, m_walk, u"<tr");
    if (begin < 0) {
        m_done = true;
        // The text behind the last row can still hold a lone break, which shows only through
        // metLoneBreak.
        breaksUpTo(m_table.size());
        return false;
    }
    const qsizetype tagEnd = scan::indexOfChar(m_table, begin, u'>');
    const qsizetype close = tagEnd < 0 ? -1 : scan::findTag(m_table, tagEnd + 1, u"</tr");
    // With the closing mark at 20, the row ends at 25 and the walk resumes at 24; min handles a
    // text that stops right after the mark.
    const qsizetype end = close < 0 ? m_table.size() : std::min(close + 5, m_table.size());
    if (close < 0)
        m_done = true;
    else
        m_walk = close + 4;
    if (breaksUpTo(end)) {
        m_done = true;
        return false;
    }
    row = {begin, end};
    spanSum = rowSpanSum(m_table.left(end), begin);
    return true;
}

bool TableRowCutter::breaksUpTo(qsizetype to)
{
    if (m_checkBreaks && !m_loneBreak && to > m_checked)
        m_loneBreak = pagelines::loneBreakIn(m_table, m_checked, to);
    m_checked = std::max(m_checked, to);
    return m_loneBreak;
}

}  // namespace markup
