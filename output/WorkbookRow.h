#pragma once

#include "output/PositionsTable.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace output {

// Columns formatted as text, so that numbers such as registry numbers and
// taxpayer numbers keep their digits as written.
inline constexpr std::array<int, 7> kWorkbookTextColumns = {1, 3, 4, 6, 8, 19, 21};
// The price column and its width.
inline constexpr int kWorkbookPriceColumn = 11;
inline constexpr double kWorkbookPriceColumnWidth = 27;

// One worksheet row made from one line of the positions table: each element a
// QString or a double (columns 9 and 11 where they parse).
using WorkbookRow = std::array<QVariant, kColumnCount>;

// Reads text as a plain decimal number written with decimalSeparator: an
// optional '+' or '-', ASCII digits with at most one decimal separator among
// them, at least one digit, nothing else (no group separators, no exponent, no
// blanks). Empty when the text is not such a number or does not fit a double.
std::optional<double> parsePlainDecimal(const QString& text, const QString& decimalSeparator);

// Turns one line of the table file into the 24 values of its worksheet row:
// the line's outer double quotes are removed and it is split at every '";"';
// each field is trimmed (missing fields are empty, fields after the 24th are
// ignored); columns 9 and 11 become numbers when they parse with
// decimalSeparator to a value greater than -1; columns 13 and 14 of a line
// whose 23rd field is exactly "223-ФЗ" get "01." in front.
WorkbookRow convertTableLine(const QString& line, const QString& decimalSeparator);

// As above with the decimal comma that the table writes (ToDecimalComma), so
// that the workbook is the same whatever the operator's regional settings.
WorkbookRow convertTableLine(const QString& line);

// The most characters (Unicode code points) a workbook cell holds.
inline constexpr qsizetype kWorkbookCellLimit = 32767;

// Cuts every text of row longer than kWorkbookCellLimit characters to that
// limit (never inside a surrogate pair); returns, per cut cell, its column
// (1-based) and its length before the cut. Linear in the row's length.
struct CutCell {
    int column = 0;
    qsizetype characters = 0;
};
std::vector<CutCell> cutToCellLimit(WorkbookRow& row);

// The decimal separator of the positions table's numbers: ',' on every system.
QString tableDecimalSeparator();

}  // namespace output
