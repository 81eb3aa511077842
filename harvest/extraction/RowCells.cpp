#include "harvest/extraction/RowCells.h"

#include "markup/uLib.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// Finds a needle from positions that never decrease, so that the whole row is
// searched at most once per needle however many cells ask.
class ForwardSearch {
public:
    ForwardSearch(const QString& text, QString needle) : m_text(text), m_needle(std::move(needle)) {}

    // Index (0-based) of the first occurrence at or after from, -1 when none.
    qsizetype from(qsizetype from)
    {
        if (m_searched && (m_last < 0 || m_last >= from))
            return m_last;
        m_last = from < m_text.size() ? m_text.indexOf(m_needle, from) : -1;
        m_searched = true;
        return m_last;
    }

private:
    const QString& m_text;
    const QString m_needle;
    qsizetype m_last = -1;
    bool m_searched = false;
};

// True when the cell is empty once cleaned of markup and trimmed. Characters
// before the first '<' or '&' are never changed by the cleaning, so the first
// character above the blank decides unless it may start a tag or an entity.
bool isBlankCell(const QString& content)
{
    for (const QChar c : content) {
        if (c.unicode() <= 32)
            continue;
        if (c == QLatin1Char('<') || c == QLatin1Char('&'))
            return markup::trimControls(markup::CleanMarkupText(content)).isEmpty();
        return false;
    }
    return true;
}

}  // namespace

RowCells::RowCells(const QString& row)
{
    // As RowCell: each "<td" is one cell; its content runs from behind the
    // first '>' after the "<td" up to the next "</td>", and is empty when
    // either is missing.
    ForwardSearch tagEnd(row, u">"_s);
    ForwardSearch cellEnd(row, u"</td>"_s);
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = row.indexOf(u"<td"_s, from);
        if (open < 0)
            break;
        const qsizetype gt = tagEnd.from(open + 2);
        const qsizetype close = gt < 0 ? -1 : cellEnd.from(gt + 1);
        m_cells.append(close < 0 ? QString() : row.mid(gt + 1, close - gt - 1));
        from = open + 3;
    }
}

QString RowCells::cell(int n) const
{
    if (n < 1 || n > m_cells.size())
        return QString();
    return m_cells.at(n - 1);
}

qsizetype RowCells::count() const
{
    return m_cells.size();
}

bool RowCells::allBlank() const
{
    return std::all_of(m_cells.cbegin(), m_cells.cend(), isBlankCell);
}

}  // namespace harvest
