#pragma once

#include <QStringView>

// Cuts a table text into rows, one at a time, and measures each.
namespace markup {

// A stretch of the table text: [begin, end).
struct RowRange {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Each row runs from its "<tr" (letter case ignored) through the character
// behind its "</tr", which is looked for behind the first '>' of the row's
// opening tag; the walk goes on at that character. A row without "</tr", or
// whose opening tag has no '>', runs to the end of the table text and is the
// last.
class TableRowCutter {
public:
    // With checkBreaks, the cutter also looks for line breaks other than
    // CR LF, in each stretch right after cutting it (while it is at hand), and
    // stops at the first.
    TableRowCutter(QStringView table, bool checkBreaks) : m_table(table), m_checkBreaks(checkBreaks) {}

    // The next row and the sum of the colspans of every cell opening in it
    // (nested ones too); false when there are no more rows or a line break
    // other than CR LF stopped the cutter.
    bool next(RowRange& row, qint64& spanSum);

    bool metLoneBreak() const { return m_loneBreak; }

private:
    bool breaksUpTo(qsizetype to);

    QStringView m_table;
    bool m_checkBreaks;
    bool m_loneBreak = false;
    bool m_done = false;
    qsizetype m_walk = 0;
    qsizetype m_checked = 0;
};

}  // namespace markup
