#include "markup/TableNormaliser.h"

#include "markup/PageLines.h"
#include "markup/TableFiller.h"
#include "markup/TableRowCutter.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace markup {

namespace {

using pagelines::CrLfLines;
using pagelines::TableLines;

constexpr QStringView kCrLf = u"\r\n";
constexpr QStringView kGridHead = u"<table border=\"1\">\r\n";
constexpr QStringView kRowOpen = u"<tr>\r\n";
constexpr QStringView kRowClose = u"</tr>\r\n";
constexpr QStringView kPlaceOpen = u"<td>";
constexpr QStringView kPlaceClose = u"</td>\r\n";
constexpr QStringView kGridTail = u"</table>";

// When a row widens the table, rows already filled at the old width are filled
// again if there are at most this many; otherwise filling waits until every
// row is cut. Either way each row is filled at most twice.
constexpr qsizetype kRefillRows = 64;

QChar* put(QChar* out, QStringView text)
{
    std::memcpy(static_cast<void*>(out), text.data(), size_t(text.size()) * sizeof(QChar));
    return out + text.size();
}

enum class Reading { Grid, NeedsCopy, Unchanged, BeyondLimits };

// Cuts the rows and fills the grid in one walk, each row filled right after it
// is cut, while its text is at hand. The width is the largest row's colspan
// sum, known for certain only after the last row; rows are filled at the
// width so far (see kRefillRows). NeedsCopy when checkBreaks met a line break
// other than CR LF; Unchanged without rows, BeyondLimits beyond a limit.
Reading readTable(QStringView table, bool checkBreaks, qint64 maxPlaces, qint64 maxColumnFills,
                  std::optional<TableFiller>& filler)
{
    TableRowCutter cutter(table, checkBreaks);
    std::vector<RowRange> rows;
    qint64 width = 0;
    bool waiting = false;
    filler.emplace(table, 0, maxColumnFills);
    RowRange row;
    qint64 spanSum = 0;
    while (cutter.next(row, spanSum)) {
        rows.push_back(row);
        if (spanSum > width) {
            width = spanSum;
            if (width > maxPlaces)
                return Reading::BeyondLimits;
            waiting = waiting || qsizetype(rows.size()) - 1 > kRefillRows;
            if (!waiting) {
                filler.emplace(table, qsizetype(width), maxColumnFills);
                for (size_t i = 0; i + 1 < rows.size(); ++i) {
                    if (!filler->fillRow(rows[i]))
                        return Reading::BeyondLimits;
                }
            }
        }
        if (width > 0 && qint64(rows.size()) > maxPlaces / width)
            return Reading::BeyondLimits;
        if (!waiting && !filler->fillRow(row))
            return Reading::BeyondLimits;
    }
    if (cutter.metLoneBreak())
        return Reading::NeedsCopy;
    if (rows.empty())
        return Reading::Unchanged;
    if (waiting) {
        filler.emplace(table, qsizetype(width), maxColumnFills);
        for (const RowRange& each : rows) {
            if (!filler->fillRow(each))
                return Reading::BeyondLimits;
        }
    }
    return Reading::Grid;
}

qint64 gridChars(const TableFiller& filler)
{
    const TableGrid& grid = filler.grid();
    const std::vector<CellText>& cells = filler.cells();
    qint64 size = kGridHead.size() + kGridTail.size();
    size += qint64(grid.rows()) * (kRowOpen.size() + kRowClose.size());
    size += qint64(grid.places().size()) * (kPlaceOpen.size() + kPlaceClose.size());
    for (const qint32 cell : grid.places()) {
        if (cell >= 0)
            size += cells[size_t(cell)].end - cells[size_t(cell)].begin;
    }
    return size;
}

QChar* writeGrid(QChar* out, QStringView table, const TableFiller& filler)
{
    const TableGrid& grid = filler.grid();
    const std::vector<CellText>& cells = filler.cells();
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
    return normaliseTableChecked(text, limits).text;
}

NormalisedTable normaliseTableChecked(const QString& text, const TableLimits& limits)
{
    const qint64 int32Max = std::numeric_limits<qint32>::max();
    const qint64 maxPlaces = std::min(limits.maxPlaces, int32Max);
    const qint64 maxColumnFills = std::min(limits.maxColumnFills, int32Max);

    const QStringView page(text);
    const TableLines lines = pagelines::locateTable(page);
    if (lines.firstLineStart < 0)
        return {text, false};

    // The table's lines, each followed by CR LF: used as they stand in the
    // page when its line breaks are CR LF already (found out while the rows
    // are cut), rewritten into a copy otherwise.
    const QStringView tableLines = page.mid(lines.firstLineStart, lines.lastLineEnd - lines.firstLineStart);
    QString tableCopy;
    QStringView table;
    std::optional<TableFiller> filler;
    Reading reading = Reading::NeedsCopy;
    if (page.mid(lines.lastLineEnd).startsWith(kCrLf)) {
        table = page.mid(lines.firstLineStart, tableLines.size() + kCrLf.size());
        reading = readTable(table, true, maxPlaces, maxColumnFills, filler);
    }
    if (reading == Reading::NeedsCopy) {
        const CrLfLines rewritten(tableLines, false);
        tableCopy = QString(rewritten.size() + kCrLf.size(), Qt::Uninitialized);
        put(rewritten.write(tableCopy.data()), kCrLf);
        table = tableCopy;
        reading = readTable(table, false, maxPlaces, maxColumnFills, filler);
    }
    if (reading != Reading::Grid)
        return {text, reading == Reading::BeyondLimits};
    const qint64 gridSize = gridChars(*filler);
    if (gridSize > limits.maxGridChars)
        return {text, true};

    // Lines before the table, the grid, then the lines after the table's last
    // line (behind its line break), each line ending in CR LF.
    const CrLfLines before(page.left(lines.firstLineStart), false);
    qsizetype after = lines.lastLineEnd;
    if (after < page.size())
        after += (page.at(after) == u'\r' && after + 1 < page.size() && page.at(after + 1) == u'\n') ? 2 : 1;
    const CrLfLines behind(page.mid(after), true);

    QString result(before.size() + qsizetype(gridSize) + behind.size(), Qt::Uninitialized);
    QChar* out = before.write(result.data());
    out = writeGrid(out, table, *filler);
    behind.write(out);
    return {result, false};
}

}  // namespace markup
