#include "markup/TableFiller.h"

#include "markup/CellTags.h"
#include "markup/TagScan.h"

#include <algorithm>

namespace markup {

namespace {

using scan::findTag;
using scan::indexOfChar;
using scan::matchesAt;

// The first "</td>" at or after a position, for positions that only grow
// within one row: a search that found nothing, or found a match, answers
// every later question it already covers, so the row is searched once.
class CellCloseFinder {
public:
    explicit CellCloseFinder(QStringView row) : m_row(row) {}

    qsizetype from(qsizetype pos)
    {
        if (m_searchedFrom < 0 || pos < m_searchedFrom || (m_found >= 0 && pos > m_found)) {
            m_searchedFrom = pos;
            m_found = pos >= m_row.size() ? -1 : findTag(m_row, pos, u"</td>");
        }
        return m_found;
    }

private:
    QStringView m_row;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

}  // namespace

// Finds where the content of each cell of one row ends: at the first "</td"
// at or after its beginning that closes it, counting the "<td" and "</td" in
// between.
//
// Mostly the first such mark behind a cell's beginning is its "</td"; each
// cell is first tried that way, a scan that stops at the next cell's "<td" at
// the latest. When a "<td" comes first (cells nested in cells), the whole row
// is resolved at once instead: with B(p) the openings minus closings before p,
// a cell beginning at p ends at the first "</td" at e >= p with B(e) == B(p).
// A sweep from the row's end keeps, per balance, the nearest such "</td" seen
// so far, and answers the cells from the last to the first.
class ContentEnds {
public:
    void resolve(QStringView row, qsizetype rowBegin, CellText* cells, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i) {
            if (!firstMarkCloses(row, cells[i]))
                return resolveNested(row, rowBegin, cells, count);
        }
    }

private:
    struct Mark {
        qsizetype pos;
        int step;  // +1 for "<td", -1 for "</td"
    };

    static bool firstMarkCloses(QStringView row, CellText& cell)
    {
        for (qsizetype p = indexOfChar(row, cell.begin, u'<'); p >= 0; p = indexOfChar(row, p + 1, u'<')) {
            if (matchesAt(row, p, u"</td")) {
                cell.end = p;
                return true;
            }
            if (matchesAt(row, p, u"<td"))
                return false;
        }
        cell.end = row.size();
        return true;
    }

    void resolveNested(QStringView row, qsizetype rowBegin, CellText* cells, qsizetype count)
    {
        m_marks.clear();
        qsizetype closings = 0;
        qsizetype net = 0;
        for (qsizetype p = indexOfChar(row, rowBegin, u'<'); p >= 0; p = indexOfChar(row, p + 1, u'<')) {
            if (matchesAt(row, p, u"</td")) {
                m_marks.push_back({p, -1});
                ++closings;
                --net;
            } else if (matchesAt(row, p, u"<td")) {
                m_marks.push_back({p, +1});
                ++net;
            }
        }
        const qsizetype offset = closings;
        m_nearest.assign(size_t(m_marks.size() + 1), row.size());
        qsizetype mark = qsizetype(m_marks.size()) - 1;
        qsizetype balance = net;  // openings minus closings before the sweep's position
        for (qsizetype i = count - 1; i >= 0; --i) {
            const qsizetype pos = cells[i].begin;
            for (; mark >= 0 && m_marks[size_t(mark)].pos >= pos; --mark) {
                balance -= m_marks[size_t(mark)].step;
                if (m_marks[size_t(mark)].step < 0)
                    m_nearest[size_t(balance + offset)] = m_marks[size_t(mark)].pos;
            }
            cells[i].end = m_nearest[size_t(balance + offset)];
        }
    }

    std::vector<Mark> m_marks;
    std::vector<qsizetype> m_nearest;
};

TableFiller::TableFiller(QStringView table, qsizetype width, qint64 maxColumnFills)
    : m_table(table), m_grid(width), m_maxColumnFills(maxColumnFills), m_contentEnds(std::make_unique<ContentEnds>())
{
}

TableFiller::~TableFiller() = default;
TableFiller::TableFiller(TableFiller&& other) noexcept = default;

// Walks the row's cell openings: each is placed at the first column from c on
// that no rowspan from above covers, fills its spans, and moves c on by its
// colspan; the walk goes on at the first "</td>" behind the opening tag, or
// three characters into the content when there is none. Once c reaches the
// width, the row's remaining cells are dropped.
bool TableFiller::fillRow(RowRange range)
{
    const QStringView row = m_table.left(range.end);
    const qsizetype width = m_grid.width();
    const size_t firstCell = m_cells.size();
    m_grid.beginRow();
    CellCloseFinder closes(row);
    qsizetype c = 0;
    for (qsizetype t = findTag(row, range.begin, u"<td"); t >= 0;) {
        const qsizetype contentBegin = celltags::tagEnd(row, t);
        const QStringView tag = row.mid(t, contentBegin - t);
        c = m_grid.firstUncovered(c);
        if (c >= width)
            break;
        const qint64 colspan = celltags::colspan(tag);
        const qint64 rowspan = celltags::rowspan(tag);
        if (rowspan >= 1 && colspan >= 1) {
            const qsizetype end = qsizetype(std::min<qint64>(c + colspan, width));
            m_fills += end - c;
            if (m_fills > m_maxColumnFills)
                return false;
            m_grid.place(qint32(m_cells.size()), c, end, rowspan);
            m_cells.push_back({contentBegin, -1});
        }
        // A negative colspan moves the column back, but not before the first.
        c = qsizetype(std::max<qint64>(0, c + colspan));
        const qsizetype close = closes.from(contentBegin);
        const qsizetype next = close >= 0 ? close + 4 : contentBegin + 3;
        t = next < row.size() ? findTag(row, next, u"<td") : -1;
    }
    m_contentEnds->resolve(row, range.begin, m_cells.data() + firstCell, qsizetype(m_cells.size() - firstCell));
    m_grid.endRow();
    return true;
}

}  // namespace markup
