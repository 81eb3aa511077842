#pragma once

#include <QChar>
#include <QStringView>

// A page seen as lines, the way the table normaliser cuts it: lines end at
// CR LF, a lone CR or a lone LF, and a break at the very end adds no line.
namespace markup::pagelines {

// Where the table sits in a page, by lines: the line of the first "</table>"
// (letter case ignored) is its last line, and the last line at or before it
// that holds "<table" its first. Both -1 when there is no such pair.
struct TableLines {
    qsizetype firstLineStart = -1;  // where the first line begins
    qsizetype lastLineEnd = -1;     // where the last line's break begins, or the page's end
};

TableLines locateTable(QStringView page);

// Whether a line break other than CR LF (a CR not followed by LF, an LF not
// preceded by CR) stands at a position from .. to - 1 of text; the characters
// around a position count even when they lie outside that stretch.
bool loneBreakIn(QStringView text, qsizetype from, qsizetype to);

// Whole lines written with each line break (CR LF, lone CR, lone LF) as CR LF.
// With terminate, a last line without a break gets one.
class CrLfLines {
public:
    CrLfLines(QStringView lines, bool terminate);

    // Characters written.
    qsizetype size() const { return m_lines.size() + m_loneBreaks + (m_end ? 2 : 0); }

    // Whether the lines are written as they stand (every break is CR LF, none added).
    bool unchanged() const { return m_loneBreaks == 0 && !m_end; }

    // Writes size() characters at out; returns the position behind them.
    QChar* write(QChar* out) const;

private:
    bool isCrLf(qsizetype at) const;
    QChar* copy(QChar* out, qsizetype from, qsizetype to) const;

    QStringView m_lines;
    qsizetype m_loneBreaks = 0;
    bool m_end = false;
};

}  // namespace markup::pagelines
