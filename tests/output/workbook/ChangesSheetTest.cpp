// The workbook's second sheet "Изменения", made from a changes file and read
// back with openpyxl.

#include "output/ChangesFile.h"
#include "output/ChangesSheet.h"
#include "output/WorkbookExport.h"
#include "tests/support/WorkbookTestSupport.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace workbook_test {
namespace {

// Fill colours as openpyxl reports them, alpha first: yellow marks a changed line, green an added
// one, red a removed one.
const QString kYellow = u"FFFFEB9C"_s;
const QString kGreen = u"FFC6EFCE"_s;
const QString kRed = u"FFFFC7CE"_s;

// Builds one table line; only the four arguments differ between the lines of a test. An index here
// is the table column minus one, so the price at 10 is column 11 and the status at 14 is column
// 15. The changes sheet puts two columns in front, so there the same values stand at indexes 12
// and 16.
QString Line(const QString& kind, const QString& position, const QString& price, const QString& status)
{
    QStringList values(24);
    values[0] = u" 9900000011"_s;
    values[2] = u"2299000011"_s;
    values[3] = position;
    values[5] = u"26.20.11.110"_s;
    values[10] = price;
    values[12] = u"03.2026"_s;
    values[14] = status;
    values[22] = kind;
    values[23] = u"https://portal.example/plan?guid=1"_s;
    return TableLine(values);
}

// Prepares an older table, a newer one and the changes file made from the two, all in one
// temporary folder.
class ChangesSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Position 1 is in both tables with a new price and status, position 2 only in the older
        // one and position 3 only in the newer one. That gives one changed, one removed and one
        // added line.
        WriteTable(m_folder.file(u"data1.csv"_s), {HeaderLine(), Line(u"223-ФЗ"_s, u"1"_s, u"100,00"_s, u"Размещен"_s),
                                                   Line(u"44-ФЗ"_s, u"2"_s, u"200,00"_s, u"Размещен"_s)});
        WriteTable(m_folder.file(u"data2.csv"_s), {HeaderLine(), Line(u"223-ФЗ"_s, u"1"_s, u"150,50"_s, u"Утвержден"_s),
                                                   Line(u"223-ФЗ"_s, u"3"_s, u"300,00"_s, u"Размещен"_s)});
        // Both tables must be on disk before this call. The older one comes first; swapping them
        // would turn the added line into a removed one.
        output::writeChangesFile(m_folder.file(u"data1.csv"_s), m_folder.file(u"data2.csv"_s),
                                 m_folder.file(u"changes-5.csv"_s));
    }

    testsupport::TempFolder m_folder;
};

TEST_F(ChangesSheet, HoldsTheChangesFileRowsWithMarkedCells)
{
    QStringList log;
    // The first sheet comes from data2.csv, the second from the changes file. The last argument is
    // left empty, and the log then holds the start line alone, with no line about opening.
    output::exportWorkbookFrom(m_folder.path(),
                               output::WorkbookSources{u"data2.csv"_s, u"changes-5.csv"_s, u"changes-5.xlsx"_s},
                               [&log](const QString& message) { log.append(message); }, {});
    EXPECT_EQ(log, QStringList{u"Запускаем формирование файла Excel changes-5.xlsx"_s});

    // The first sheet is the table as ever.
    const ReadBack first = ReadWorkbook(m_folder.file(u"changes-5.xlsx"_s), 0);
    EXPECT_EQ(first.sheets, (QStringList{u"Sheet1"_s, u"Изменения"_s}));
    // The header and the two lines of the newer table; the removed line does not appear on this
    // sheet.
    EXPECT_EQ(first.maxRow, 3);
    ExpectRow(first, 1, TextRow(Titles()));

    const ReadBack sheet = ReadWorkbook(m_folder.file(u"changes-5.xlsx"_s), 1);
    EXPECT_EQ(sheet.freezePanes, u"A2"_s);
    // The header and the three changes. The asserts stop the test here, before the rows below are
    // taken by index.
    ASSERT_EQ(sheet.maxRow, 4);
    ASSERT_EQ(sheet.maxColumn, 26);
    // Text formats: the two leading columns and the first sheet's, two to the right.
    for (const int column : {1, 2, 3, 5, 6, 8, 10, 21, 23})
        EXPECT_EQ(sheet.columnNumberFormat(column).toStdString(), "@") << column;
    for (const int column : {4, 7, 11, 13, 15, 24, 26})
        EXPECT_EQ(sheet.columnNumberFormat(column).toStdString(), "General") << column;
    // The wide price column of the first sheet, column 11, stands two to the right here.
    ASSERT_TRUE(sheet.columnWidth(13).has_value());
    EXPECT_DOUBLE_EQ(*sheet.columnWidth(13), 7094.0 / 256.0);

    // The header: the two leading titles, then the table's, nothing filled.
    const std::vector<Cell>& header = sheet.rows.at(0);
    EXPECT_EQ(header.at(0).text, u"Изменение"_s);
    EXPECT_EQ(header.at(1).text, u"Изменённые столбцы"_s);
    for (int column = 1; column <= 24; ++column)
        EXPECT_EQ(header.at(static_cast<size_t>(column + 1)).text, Titles().at(column - 1)) << column;
    for (const Cell& cell : header)
        EXPECT_TRUE(cell.fill.isEmpty());

    // The changed line: its word and the changed columns' cells in yellow.
    const std::vector<Cell>& changed = sheet.rows.at(1);
    EXPECT_EQ(changed.at(0).text, u"изменена"_s);
    EXPECT_EQ(changed.at(0).fill, kYellow);
    EXPECT_EQ(changed.at(1).text,
              u"Начальная максимальная цена договора / Объём финансового обеспечения, всего; Статус размещения"_s);
    // The price is stored as a number, not as text: 150,50 in the table is 150.5 in the cell.
    EXPECT_EQ(changed.at(12).kind, Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(changed.at(12).number, 150.5);
    EXPECT_EQ(changed.at(12).fill, kYellow);
    EXPECT_EQ(changed.at(16).text, u"Утвержден"_s);
    EXPECT_EQ(changed.at(16).fill, kYellow);
    // Unchanged cells: no fill, the first sheet's values and formats.
    EXPECT_EQ(changed.at(2).text, u"9900000011"_s);
    EXPECT_EQ(changed.at(2).numberFormat, u"@"_s);
    EXPECT_EQ(changed.at(4).text, u"2299000011"_s);
    EXPECT_EQ(changed.at(4).numberFormat, u"@"_s);
    // The conversion of the first sheet applies here too: this is a 223-ФЗ line, so 03.2026 gets
    // the day 01 in front.
    EXPECT_EQ(changed.at(14).text, u"01.03.2026"_s);
    for (const size_t index : {1, 2, 3, 4, 5, 7, 14, 24, 25})
        EXPECT_TRUE(changed.at(index).fill.isEmpty()) << index;

    // The added line is told by its first cell in green, the removed one in red.
    const std::vector<Cell>& added = sheet.rows.at(2);
    EXPECT_EQ(added.at(0).text, u"добавлена"_s);
    EXPECT_EQ(added.at(0).fill, kGreen);
    EXPECT_EQ(added.at(1).kind, Cell::Kind::Empty);
    EXPECT_EQ(added.at(5).text, u"3"_s);
    // Starts at 1 to pass over the green cell; an added line has no list of changed columns and no
    // other fill.
    for (size_t index = 1; index < added.size(); ++index)
        EXPECT_TRUE(added.at(index).fill.isEmpty()) << index;
    const std::vector<Cell>& removed = sheet.rows.at(3);
    EXPECT_EQ(removed.at(0).text, u"удалена"_s);
    EXPECT_EQ(removed.at(0).fill, kRed);
    EXPECT_EQ(removed.at(5).text, u"2"_s);
    // The removed line is of kind 44-ФЗ, so its month stays as the table has it, without a day.
    EXPECT_EQ(removed.at(14).text, u"03.2026"_s);
    EXPECT_DOUBLE_EQ(removed.at(12).number, 200);
}

TEST(ConvertChangesLine, SplitsTheLeadingFieldsFromTheTableLine)
{
    QStringList values(24);
    values[0] = u" ключ"_s;
    values[3] = u"7"_s;
    values[10] = u"12,5"_s;
    values[17] = u"ООО 'Ромашка'"_s;
    values[22] = u"44-ФЗ"_s;
    // The second leading field holds a semicolon between two titles. It must not split the field,
    // because a field ends only where quote, semicolon and quote meet.
    const QString line = u"\"изменена\";\"Регион; Заказчик\";"_s + TableLine(values);
    output::ChangesRow row;
    output::ChangesFills fills;
    output::convertChangesLine(line, row, fills);
    EXPECT_EQ(row[0].toString(), u"изменена"_s);
    EXPECT_EQ(row[1].toString(), u"Регион; Заказчик"_s);
    // The key loses the blank it has in the table line, as on the first sheet.
    EXPECT_EQ(row[2].toString(), u"ключ"_s);
    EXPECT_EQ(row[5].toString(), u"7"_s);
    EXPECT_EQ(row[12].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(row[12].toDouble(), 12.5);
    EXPECT_EQ(row[19].toString(), u"ООО 'Ромашка'"_s);
    EXPECT_EQ(row[24].toString(), u"44-ФЗ"_s);
    for (size_t i = 0; i < fills.size(); ++i) {
        // Index 0 is the word for the change. The two titles named in the second field are table
        // columns 12 and 18, which the two leading columns move to indexes 13 and 19.
        const bool marked = i == 0 || i == 13 || i == 19;
        EXPECT_EQ(fills[i], marked ? output::CellFill::Changed : output::CellFill::None) << i;
    }
}

}  // namespace
}  // namespace workbook_test
