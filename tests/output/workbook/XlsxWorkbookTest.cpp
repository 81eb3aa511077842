// The workbook writer's limits: rows in ascending order within the sheet, and
// no file unless saved.
#include "tests/support/WorkbookTestSupport.h"

#include "output/XlsxWorkbook.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;
using namespace workbook_test;

// Fills column 1 alone; the other cells keep the state a new WorkbookRow gives them.
output::WorkbookRow RowOf(const QString& first)
{
    output::WorkbookRow row;
    row[0] = first;
    return row;
}

// Rows count from 1, and 1048576 is the last one an xlsx sheet can hold, so both 0 and 1048577
// must give an error.
TEST(XlsxWorkbook, RowsPastTheLastRowAreRefused)
{
    QTemporaryDir dir;
    output::XlsxWorkbook workbook(dir.filePath(u"w.xlsx"_s));
    // An empty error means the row was accepted; comparing it as text prints the message on
    // failure.
    EXPECT_EQ(workbook.writeRow(1048576, RowOf(u"last"_s)).error().toStdString(), "");
    const QString error = workbook.writeRow(1048577, RowOf(u"past"_s)).error();
    EXPECT_TRUE(error.contains(u"1048576"_s)) << error.toStdString();
    EXPECT_FALSE(workbook.writeRow(0, RowOf(u"none"_s)).error().isEmpty());
}

// The later write to row 2 replaces the earlier one. The refused row 1 does not stop the save and
// reads back as an empty row.
TEST(XlsxWorkbook, SameRowMayBeWrittenAgainButNoEarlierOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"w.xlsx"_s);
    {
        output::XlsxWorkbook workbook(path);
        EXPECT_EQ(workbook.writeRow(2, RowOf(u"first try"_s)).error().toStdString(), "");
        EXPECT_EQ(workbook.writeRow(2, RowOf(u"second try"_s)).error().toStdString(), "");
        EXPECT_FALSE(workbook.writeRow(1, RowOf(u"too late"_s)).error().isEmpty());
        workbook.save();
    }
    const ReadBack read = ReadWorkbook(path);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][0].kind, Cell::Kind::Empty);
    EXPECT_EQ(read.rows[1][0].kind, Cell::Kind::Text);
    EXPECT_EQ(read.rows[1][0].text.toStdString(), "second try");
}

// The inner scope destroys the workbook before the folder is listed, so anything its destructor
// wrote or left behind, under whatever name, would be found.
TEST(XlsxWorkbook, UnsavedWorkbookLeavesNoFile)
{
    QTemporaryDir dir;
    {
        output::XlsxWorkbook workbook(dir.filePath(u"w.xlsx"_s));
        EXPECT_EQ(workbook.writeRow(1, RowOf(u"a"_s)).error().toStdString(), "");
    }
    EXPECT_TRUE(FolderEntries(dir.path()).isEmpty()) << FolderEntries(dir.path()).join(u' ').toStdString();
}

}  // namespace
