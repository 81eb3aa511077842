#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <ostream>
#include <vector>

// Lets failed expectations show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace workbook_test {

// The 24 column titles of the positions table, as its header line holds them.
const QStringList& Titles();

// The header line of the table file, written out in full.
const QString& HeaderLine();

// A table line in the file's format: '"', the values joined by '";"', '"'.
QString TableLine(const QStringList& values);

// Writes lines into path as UTF-8, each followed by lineEnd, after a
// byte-order mark when withBom is set.
void WriteTable(const QString& path, const QStringList& lines, const QString& lineEnd = QStringLiteral("\r\n"),
                bool withBom = true);

// What a cell of the read-back workbook holds.
struct Cell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    QString numberFormat;  // as read back; not compared by ExpectRow
    QString fill;          // a solid fill's colour as "FFRRGGBB"; empty when none; not compared by ExpectRow
};

Cell EmptyCell();
Cell TextCell(const QString& value);
Cell NumberCell(double value);

// The columns formatted as text.
bool IsTextColumn(int column);

// A workbook as the independent reader (openpyxl) sees it.
struct ReadBack {
    QStringList sheets;
    QString freezePanes;
    int maxRow = 0;
    int maxColumn = 0;
    QJsonObject columns;
    std::vector<std::vector<Cell>>
        rows;  // rows[r][c], 0-based, 24 cells each (on other sheets than the first: maxColumn)

    QString columnNumberFormat(int column) const;         // 1-based
    std::optional<double> columnWidth(int column) const;  // 1-based
};

// Reads path with /usr/bin/python3 and openpyxl. Adds a test failure and
// returns an empty result when the reader fails.
ReadBack ReadWorkbook(const QString& path);
// The same for the sheet of index sheet (0-based).
ReadBack ReadWorkbook(const QString& path, int sheet);

// Checks the 24 cells of row (1-based) against expected (24 cells): kind and
// value, and the number format "@" on text cells of the text columns, "General"
// on every other non-empty cell.
void ExpectRow(const ReadBack& workbook, int row, const std::vector<Cell>& expected);

// The 24 cells of a row of texts: an empty text becomes an empty cell.
std::vector<Cell> TextRow(const QStringList& values);

// The file names in folder, sorted.
QStringList FolderEntries(const QString& folder);

}  // namespace workbook_test
