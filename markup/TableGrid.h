#pragma once

#include <QtGlobal>

#include <vector>

// The grid of a table being normalised, filled row by row without writing a
// merged cell into every place it covers.
//
// A cell placed in row r at columns [c, c + C) with rowspan R writes its content
// into rows r .. r + R - 1 of those columns, later writes overwriting earlier
// ones. Rows are filled in order, so a place holds the content of the latest
// write whose rows reach it. Each column keeps a stack of the writes that may
// still show: a new write hides every write below it that ends no later, so
// the stack's ends grow from top to bottom, expired writes sit on top, and each
// write is pushed and popped once. The work is the number of column writes plus
// one step per place, whatever the spans; popped writes are recycled, so the
// memory is that of the writes still showing.
namespace markup {

class TableGrid {
public:
    // A grid of the given width and no rows yet; rows are added one by one.
    explicit TableGrid(qsizetype width);

    qsizetype rows() const { return m_row + 1; }
    qsizetype width() const { return m_width; }

    // Starts the next row: fixes which of its places a cell from a row above
    // covers through its rowspan.
    void beginRow();

    // The first column at or after c (c >= 0) that no cell from a row above
    // covers; width() when there is none.
    qsizetype firstUncovered(qsizetype c) const;

    // Places cell (rowspan R >= 1) in the current row at columns [c, end),
    // end <= width(). Rows the span reaches past the table's last are never
    // resolved, so they need no clipping.
    void place(qint32 cell, qsizetype c, qsizetype end, qint64 rowspan);

    // Ends the current row: resolves its places to cell indices (-1: empty).
    void endRow();

    // Cell index of each place, row after row, for the rows ended.
    const std::vector<qint32>& places() const { return m_places; }

private:
    struct Write {
        qint32 cell;
        qint32 endRow;  // first row the write no longer reaches
        qint32 below;   // next write down the column's stack, -1 at the bottom
    };

    qsizetype m_width;
    qsizetype m_row = -1;
    std::vector<qint32> m_places;
    qint32 newWrite(const Write& write);
    qint32 pop(qint32 top);  // recycles the write on top, returns the one below

    std::vector<Write> m_writes;
    qint32 m_free = -1;              // recycled writes, chained through below
    std::vector<qint32> m_top;       // per column: top write, -1 when none
    std::vector<qint32> m_coverEnd;  // per column: first row no cell from an earlier row covers
    std::vector<qint32> m_nextFree;  // per column of the current row: first uncovered column at or after it
    std::vector<std::pair<qint32, qint32>> m_pendingCover;  // this row's (column, end row)
};

}  // namespace markup
