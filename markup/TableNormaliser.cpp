#include "markup/TableNormaliser.h"

#include "markup/PageLines.h"
#include "markup/TableGrid.h"
#include "markup/TagScan.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace markup {

namespace {

using pagelines::CrLfLines;
using pagelines::TableLines;
using scan::findTag;
using scan::indexOfChar;
using scan::matchesAt;

constexpr QStringView kCrLf = u"\r\n";
constexpr QStringView kGridHead = u"<table border=\"1\">\r\n";
constexpr QStringView kRowOpen = u"<tr>\r\n";
constexpr QStringView kRowClose = u"</tr>\r\n";
constexpr QStringView kPlaceOpen = u"<td>";
constexpr QStringView kPlaceClose = u"</td>\r\n";
constexpr QStringView kGridTail = u"</table>";

// A stretch of a text: [begin, end).
struct Range {
    qsizetype begin;
    qsizetype end;
};

QChar* put(QChar* out, QStringView text)
{
    std::memcpy(static_cast<void*>(out), text.data(), size_t(text.size()) * sizeof(QChar));
    return out + text.size();
}

qint64 colspanOf(QStringView tag)
{
    return std::min(scan::spanNumber(scan::attributeIn(tag, u"colspan")), kMaxColspan);
}

qint64 rowspanOf(QStringView tag)
{
    return std::min(scan::spanNumber(scan::attributeIn(tag, u"rowspan")), kMaxRowspan);
}

// The end of the cell opening tag that begins at t: behind its first '>', or
// the end of the row.
qsizetype tagEndOf(QStringView row, qsizetype t)
{
    const qsizetype gt = indexOfChar(row, t, u'>');
    return gt < 0 ? row.size() : gt + 1;
}

// The sum of the colspans of every cell opening in the row, nested ones too;
// counts the openings into tags.
qint64 rowSpanSum(QStringView row, qsizetype from, qsizetype& tags)
{
    qint64 sum = 0;
    qsizetype t = findTag(row, from, u"<td");
    while (t >= 0) {
        const qsizetype tagEnd = tagEndOf(row, t);
        sum += colspanOf(row.mid(t, tagEnd - t));
        ++tags;
        t = findTag(row, tagEnd, u"<td");
    }
    return sum;
}

// The rows of the table text: each from its "<tr" through the character behind
// its "</tr" (the "</tr" is looked for behind the first '>' of the row's
// opening tag). A row without "</tr", or whose opening tag has no '>', runs to
// the end of the table text and is the last. Each row is measured as it is
// cut, while its text is at hand: the width is the largest colspan sum.
struct TableRowsAndWidth {
    std::vector<Range> rows;
    qint64 width = 0;
    qsizetype cellTags = 0;  // cell opening tags met while measuring
};

TableRowsAndWidth cutRows(QStringView table)
{
    TableRowsAndWidth cut;
    qsizetype walk = 0;
    for (;;) {
        const qsizetype begin = findTag(table, walk, u"<tr");
        if (begin < 0)
            break;
        const qsizetype tagEnd = indexOfChar(table, begin, u'>');
        const qsizetype close = tagEnd < 0 ? -1 : findTag(table, tagEnd + 1, u"</tr");
        const qsizetype end = close < 0 ? table.size() : std::min(close + 5, table.size());
        cut.rows.push_back({begin, end});
        cut.width = std::max(cut.width, rowSpanSum(table.left(end), begin, cut.cellTags));
        if (close < 0)
            break;
        walk = close + 4;
    }
    return cut;
}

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

// A placed cell's content in the table text; end is found once the row is walked.
struct CellText {
    qsizetype begin;
    qsizetype end;
};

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

// Fills the grid from the rows. False when the cells fill more columns than
// allowed.
bool fillGrid(QStringView table, const std::vector<Range>& rows, TableGrid& grid, std::vector<CellText>& cells,
              qint64 maxColumnFills)
{
    const qsizetype width = grid.width();
    qint64 fills = 0;
    ContentEnds contentEnds;
    for (qsizetype r = 0; r < qsizetype(rows.size()); ++r) {
        const QStringView row = table.left(rows[size_t(r)].end);
        const qsizetype rowBegin = rows[size_t(r)].begin;
        const size_t firstCell = cells.size();
        grid.beginRow(r);
        CellCloseFinder closes(row);
        qsizetype c = 0;
        for (qsizetype t = findTag(row, rowBegin, u"<td"); t >= 0;) {
            const qsizetype contentBegin = tagEndOf(row, t);
            const QStringView tag = row.mid(t, contentBegin - t);
            c = grid.firstUncovered(c);
            if (c >= width)
                break;
            const qint64 colspan = colspanOf(tag);
            const qint64 rowspan = rowspanOf(tag);
            if (rowspan >= 1 && colspan >= 1) {
                const qsizetype end = qsizetype(std::min<qint64>(c + colspan, width));
                fills += end - c;
                if (fills > maxColumnFills)
                    return false;
                grid.place(qint32(cells.size()), c, end, rowspan);
                cells.push_back({contentBegin, -1});
            }
            // A negative colspan moves the column back, but not before the first.
            c = qsizetype(std::max<qint64>(0, c + colspan));
            const qsizetype close = closes.from(contentBegin);
            const qsizetype next = close >= 0 ? close + 4 : contentBegin + 3;
            t = next < row.size() ? findTag(row, next, u"<td") : -1;
        }
        contentEnds.resolve(row, rowBegin, cells.data() + firstCell, qsizetype(cells.size() - firstCell));
        grid.endRow();
    }
    return true;
}

qint64 gridChars(const TableGrid& grid, const std::vector<CellText>& cells)
{
    qint64 size = kGridHead.size() + kGridTail.size();
    size += qint64(grid.rows()) * (kRowOpen.size() + kRowClose.size());
    size += qint64(grid.places().size()) * (kPlaceOpen.size() + kPlaceClose.size());
    for (const qint32 cell : grid.places()) {
        if (cell >= 0)
            size += cells[size_t(cell)].end - cells[size_t(cell)].begin;
    }
    return size;
}

QChar* writeGrid(QChar* out, QStringView table, const TableGrid& grid, const std::vector<CellText>& cells)
{
    out = put(out, kGridHead);
    const qint32* place = grid.places().data();
    for (qsizetype r = 0; r < grid.rows(); ++r) {
        out = put(out, kRowOpen);
        for (qsizetype c = 0; c < grid.width(); ++c, ++place) {
            out = put(out, kPlaceOpen);
            if (*place >= 0) {
                const CellText& cell = cells[size_t(*place)];
                out = put(out, table.mid(cell.begin, cell.end - cell.begin));
            }
            out = put(out, kPlaceClose);
        }
        out = put(out, kRowClose);
    }
    return put(out, kGridTail);
}

}  // namespace

QString NormaliseTable(const QString& text)
{
    return NormaliseTable(text, TableLimits{});
}

QString NormaliseTable(const QString& text, const TableLimits& limits)
{
    const qint64 int32Max = std::numeric_limits<qint32>::max();
    const qint64 maxPlaces = std::min(limits.maxPlaces, int32Max);
    const qint64 maxColumnFills = std::min(limits.maxColumnFills, int32Max);

    const QStringView page(text);
    const TableLines lines = pagelines::locateTable(page);
    if (lines.firstLineStart < 0)
        return text;

    // The table's lines, each followed by CR LF: as they stand in the page
    // when their breaks are CR LF already, a copy otherwise.
    const CrLfLines tableLines(page.mid(lines.firstLineStart, lines.lastLineEnd - lines.firstLineStart), false);
    QString tableCopy;
    QStringView table;
    if (tableLines.unchanged() && page.mid(lines.lastLineEnd).startsWith(kCrLf)) {
        table = page.mid(lines.firstLineStart, lines.lastLineEnd + kCrLf.size() - lines.firstLineStart);
    } else {
        tableCopy = QString(tableLines.size() + kCrLf.size(), Qt::Uninitialized);
        put(tableLines.write(tableCopy.data()), kCrLf);
        table = tableCopy;
    }

    const auto [rows, width, cellTags] = cutRows(table);
    if (rows.empty())
        return text;
    if (width > 0 && qint64(rows.size()) > maxPlaces / width)
        return text;

    TableGrid grid(qsizetype(rows.size()), qsizetype(width));
    std::vector<CellText> cells;
    cells.reserve(size_t(std::min<qint64>(cellTags, maxColumnFills)));
    if (!fillGrid(table, rows, grid, cells, maxColumnFills))
        return text;
    const qint64 gridSize = gridChars(grid, cells);
    if (gridSize > limits.maxGridChars)
        return text;

    // Lines before the table, the grid, then the lines after the table's last
    // line (behind its line break), each line ending in CR LF.
    const CrLfLines before(page.left(lines.firstLineStart), false);
    qsizetype after = lines.lastLineEnd;
    if (after < page.size())
        after += (page.at(after) == u'\r' && after + 1 < page.size() && page.at(after + 1) == u'\n') ? 2 : 1;
    const CrLfLines behind(page.mid(after), true);

    QString result(before.size() + qsizetype(gridSize) + behind.size(), Qt::Uninitialized);
    QChar* out = before.write(result.data());
    out = writeGrid(out, table, grid, cells);
    behind.write(out);
    return result;
}

}  // namespace markup
