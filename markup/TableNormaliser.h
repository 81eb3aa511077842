#pragma once

#include <QString>

// Rewrites a table with merged cells into a plain grid and reads its cells.
namespace markup {

// Span values beyond the limits of the HTML table model count as those limits.
inline constexpr qint64 kMaxColspan = 1000;
inline constexpr qint64 kMaxRowspan = 65534;

// Bounds on the work and memory one table may cost. A table beyond any of them
// comes back unchanged, like text that holds no usable table.
struct TableLimits {
    // Places of the grid: rows times width.
    qint64 maxPlaces = 4'000'000;
    // Columns filled by cells in their own rows, summed over the cells. Cells of
    // one row never share a column unless a negative colspan moved the column
    // back, so only such tables can reach this before maxPlaces.
    qint64 maxColumnFills = 4'000'000;
    // Characters of the emitted grid, from "<table" through "</table>" (128 MB).
    qint64 maxGridChars = qint64{64} * 1024 * 1024;
};

// The text with its first table rewritten as a plain grid ("<table border=\"1\">",
// "<tr>" rows of "<td>" places, CR LF line ends), or the text unchanged.
//
// A span value is read as an optional sign and decimal digits within the signed
// 32-bit range; anything else (empty, blanks, other characters) counts as 1.
// Hostile tables: a colspan above kMaxColspan counts as kMaxColspan and a rowspan
// above kMaxRowspan as kMaxRowspan. A negative colspan places nothing and moves
// the column back, but never before the first column (the column is clamped at
// 0), so nothing outside the grid is read or written. A table beyond limits is
// returned unchanged.
QString NormaliseTable(const QString& text);
QString NormaliseTable(const QString& text, const TableLimits& limits);

// NormaliseTable, saying also whether the text came back unchanged because its
// table is beyond limits (and not because it holds no usable table).
struct NormalisedTable {
    QString text;
    bool beyondLimits = false;
};
NormalisedTable normaliseTableChecked(const QString& text, const TableLimits& limits = {});

// Raw content of the n-th "<td" cell (from 1) of a row text; empty when the row
// has fewer cells or n < 1.
QString RowCell(const QString& row, int n);

// The rules by which the normaliser reads a cell's attributes and content.
// Nothing in the product calls these two (the normaliser applies the same
// rules over positions of its own); they stay so that the tests of those
// rules' edge behaviour, and the differential check against the literal
// algorithm, can reach them.

// The value of attribute name in an opening tag, as written; empty when absent.
QString AttributeValue(const QString& tag, const QString& name);

// The text from position start (1-based) of a row text up to the closing tag
// that matches the cell, or to the end of the row.
QString CellContent(const QString& row, qsizetype start);

}  // namespace markup
