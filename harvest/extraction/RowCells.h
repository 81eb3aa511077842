#pragma once

#include <QString>
#include <QStringList>

namespace harvest {

// The cells of one row text, read in a single pass: cell n (from 1) is exactly
// what markup::RowCell(row, n) gives, and a cell past the last is empty. The
// extractions read many cells of every row, and a row read cell by cell from
// its start each time would cost the row's length once per cell.
class RowCells {
public:
    explicit RowCells(const QString& row);

    // The raw content of cell n, counted from 1; empty when there is none.
    QString cell(int n) const;
    qsizetype count() const;
    // True when every cell is empty once cleaned of markup and trimmed.
    bool allBlank() const;

private:
    QStringList m_cells;
};

}  // namespace harvest
