// Reading cells: RowCell for the callers of the normaliser; AttributeValue and
// CellContent, the normaliser's rules for a cell's attributes and content, for
// the tests of those rules (the normaliser applies them over positions of its
// own).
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

QString AttributeValue(const QString& tag, const QString& name)
{
    QString lowerName(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        lowerName[i] = QChar(scan::lowerAscii(name.at(i).unicode()));
    return scan::attributeIn(tag, lowerName).toString();
}

QString CellContent(const QString& row, qsizetype start)
{
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= row.size())
        return {};
    const QStringView view(row);
    qsizetype depth = 0;
    for (qsizetype p = scan::indexOfChar(view, from, u'<'); p >= 0; p = scan::indexOfChar(view, p + 1, u'<')) {
        if (scan::matchesAt(view, p, u"</td")) {
            if (depth == 0)
                return view.mid(from, p - from).toString();
            --depth;
        } else if (scan::matchesAt(view, p, u"<td")) {
            ++depth;
        }
    }
    return view.mid(from).toString();
}

}  // namespace markup
