#pragma once

#include "output/WorkbookRow.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace output {

// A one-sheet .xlsx workbook written with libxlsxwriter in constant-memory
// mode: the column settings and the frozen pane come first, then the rows in
// ascending order. Each row goes to a temporary file as soon as the next one
// begins, so memory stays flat however many rows there are. Strings are always
// written as strings (never as formulas), numbers as numbers, empty values not
// at all. save() writes the package to a temporary name beside the destination
// and renames it into place only when it is complete, so a failed or abandoned
// workbook leaves no file behind. Failures raise platform::Failure.
class XlsxWorkbook {
public:
    // The largest row number a worksheet holds.
    static constexpr qint64 kMaxRows = 1048576;

    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Gives column (1-based) the number format "@" (text); its string cells get it too.
    void setTextColumn(int column);
    // Sets the width of column (1-based) in characters.
    void setColumnWidth(int column, double width);
    // Freezes the panes below row 1, so that the header stays in view.
    void freezeTopRow();

    // Writes the values of row (1-based); a failure says what failed. Writing
    // the same row again replaces its cells.
    platform::Outcome<> writeRow(qint64 row, const WorkbookRow& values);

    // Writes the file and moves it to its path, replacing a file of that name.
    void save();

private:
    void discard();

    QString m_path;
    QString m_partPath;
    QByteArray m_tempFolder;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_textFormat = nullptr;
    bool m_textColumns[kColumnCount] = {};
};

}  // namespace output
