#pragma once

#include "output/WorkbookRow.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <span>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace output {

// A background colour of a cell: none, or one of the marks of a changes sheet.
enum class CellFill { None, Added, Removed, Changed };

// An .xlsx workbook written with libxlsxwriter in constant-memory
// mode, of one sheet or more: each sheet's column settings and frozen pane come
// first, then its rows in ascending order, one sheet after the other. Each row goes to a temporary file as soon as the
// next one begins, so memory stays flat however many rows there are. Strings are always written as strings (never as
// formulas), numbers as numbers, empty values not at all. save() writes the package to a temporary name beside the
// destination and renames it into place only when it is complete, so a failed or abandoned workbook leaves no file
// behind. Failures raise platform::Failure.
class XlsxWorkbook {
public:
    // The largest row number a worksheet holds.
    static constexpr qint64 kMaxRows = 1048576;
    // The most columns a sheet of ours has.
    static constexpr int kMaxColumns = 32;

    // A workbook with one sheet, the current one.
    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Adds a sheet named name after the others and makes it the current one:
    // the calls below apply to it. The sheets before it take no more rows.
    void addSheet(const QString& name);

    // Gives column (1-based) the number format "@" (text); its string cells get it too.
    void setTextColumn(int column);
    // Sets the width of column (1-based) in characters.
    void setColumnWidth(int column, double width);
    // Freezes the panes below row 1, so that the header stays in view.
    void freezeTopRow();

    // Writes the values of row (1-based); a failure says what failed. Writing
    // the same row again replaces its cells.
    platform::Outcome<> writeRow(qint64 row, const WorkbookRow& values);
    // The same for a row of any number of values (at most kMaxColumns); fills,
    // when given, holds a fill for each value.
    platform::Outcome<> writeCells(qint64 row, std::span<const QVariant> values, std::span<const CellFill> fills = {});

    // Writes the file and moves it to its path, replacing a file of that name.
    void save();

private:
    void discard();
    lxw_format* newFormat(bool text, CellFill fill);
    lxw_format* formatFor(int column, CellFill fill) const;

    QString m_path;
    QString m_partPath;
    QByteArray m_tempFolder;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_textFormat = nullptr;
    // By fill, then plain (0) or text (1).
    std::array<std::array<lxw_format*, 2>, 4> m_formats = {};
    std::array<bool, kMaxColumns> m_textColumns = {};
};

}  // namespace output
