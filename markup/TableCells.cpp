// Reading the cells of a row for the callers of the normaliser: RowCell.
#include "markup/TableNormaliser.h"
#include "markup/TagScan.h"

namespace markup {

namespace {

// First "<td" (exactly, lower case) at or after from, or -1.
qsizetype findCellOpening(QStringView row, qsizetype from)
{
    return scan::findExact(row, from, u"<td");
}

}  // namespace

QString RowCell(const QString& row, int n)
{
    if (n < 1)
        return {};
    const QStringView view(row);
    qsizetype at = -1;
    for (int count = 0; count < n; ++count) {
        at = findCellOpening(view, at < 0 ? 0 : at + 3);
        if (at < 0)
            return {};
    }
    // The n-th opening tag ends at the first '>' behind its "<t"; the content
    // runs from there to the next "</td>", and without one the cell reads empty.
    const qsizetype tagEnd = scan::indexOfChar(view, at + 2, u'>');
    if (tagEnd < 0)
        return {};
    const qsizetype end = scan::findExact(view, tagEnd + 1, u"</td>");
    if (end < 0)
        return {};
    return view.mid(tagEnd + 1, end - tagEnd - 1).toString();
}

}  // namespace markup
