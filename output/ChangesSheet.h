#pragma once

#include "output/XlsxWorkbook.h"

#include <QString>
#include <QVariant>

#include <array>

// The workbook's sheet "Изменения": one row per line of a changes file
// (ChangesFile.h), the header line included, in the layout of the first sheet
// moved two columns to the right behind the two leading columns.
namespace output {

// The two leading columns and the 24 of the table.
inline constexpr int kChangesColumnCount = 26;

using ChangesRow = std::array<QVariant, kChangesColumnCount>;
using ChangesFills = std::array<CellFill, kChangesColumnCount>;

// "Изменения".
QString changesSheetName();

// Turns one line of the changes file into its worksheet row: the two leading
// fields as texts, then the table line's 24 values as convertTableLine makes
// them. The first cell is filled by the kind of change (added, removed,
// changed), and so are the cells of the columns a changed line names.
void convertChangesLine(const QString& line, ChangesRow& values, ChangesFills& fills);

// Adds the sheet "Изменения" to workbook, with the text columns, the widened
// price column and the frozen header of the first sheet, and writes every line
// of the changes file changesPath into it. Raises platform::Failure.
void writeChangesSheet(XlsxWorkbook& workbook, const QString& changesPath);

}  // namespace output
