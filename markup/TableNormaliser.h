#pragma once

#include <QString>

// Rewrites a table with merged cells into a plain grid and reads its cells.
namespace markup {

// The text with its first table rewritten as a plain grid ("<table border=\"1\">",
// "<tr>" rows of "<td>" places, CR LF line ends), or the text unchanged.
QString NormaliseTable(const QString& text);

// Raw content of the n-th "<td" cell (from 1) of a row text; empty when the row
// has fewer cells or n < 1.
QString RowCell(const QString& row, int n);

// The value of attribute name in an opening tag, as written; empty when absent.
QString AttributeValue(const QString& tag, const QString& name);

// The text from position start (1-based) of a row text up to the closing tag
// that matches the cell, or to the end of the row.
QString CellContent(const QString& row, qsizetype start);

}  // namespace markup
