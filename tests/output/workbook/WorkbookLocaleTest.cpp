// Columns 9 and 11 whatever the operator's locale. CTest runs these tests once
// under each of LC_ALL=C.UTF-8, en_US.UTF-8 and ru_RU.UTF-8; each takes the
// locale on as the programs do (QCoreApplication calls setlocale(LC_ALL, "")),
// so that the C library's numbers follow it too (ru_RU prints "1,5").
#include "tests/support/WorkbookTestSupport.h"

#include "output/WorkbookExport.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Qt::StringLiterals;
using namespace workbook_test;

struct NumberRow {
    QString field;
    Cell cell;
};

// One table line per case, the field in both number columns. The table writes
// a decimal comma (ToDecimalComma), so that is what parses, on every locale:
// the cells a Russian locale has always given.
const std::vector<NumberRow>& NumberRows()
{
    static const std::vector<NumberRow> rows = {
        {u"5"_s, NumberCell(5)},
        {u"0"_s, NumberCell(0)},
        {u"1,5"_s, NumberCell(1.5)},
        {u"1.5"_s, TextCell(u"1.5"_s)},
        {u"1234567,89"_s, NumberCell(1234567.89)},
        {u"-0,5"_s, NumberCell(-0.5)},
        {u"-0.5"_s, TextCell(u"-0.5"_s)},
        {u"-1"_s, TextCell(u"-1"_s)},
        {u"-5"_s, TextCell(u"-5"_s)},
        {u"abc"_s, TextCell(u"abc"_s)},
        {u""_s, EmptyCell()},
        {u"1 234"_s, TextCell(u"1 234"_s)},
        {u"1,234.5"_s, TextCell(u"1,234.5"_s)},
        {u"1e3"_s, TextCell(u"1e3"_s)},
    };
    return rows;
}

class WorkbookAnyLocale : public testing::Test {
protected:
    void SetUp() override
    {
        const char* wanted = std::getenv("LC_ALL");
        ASSERT_NE(wanted, nullptr) << "CTest sets LC_ALL for this test";
        m_locale = wanted;
        ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr)
            << "the locale " << m_locale << " is not installed (scripts/setup.sh generates it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    std::string m_locale;
};

TEST_F(WorkbookAnyLocale, NumberColumnsParseTheTablesDecimalComma)
{
    // The locale is in force for Qt and for the C library's numbers alike.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), m_locale);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    const char* const expectedPoint = m_locale.rfind("ru_RU", 0) == 0 ? "1,5" : "1.5";
    EXPECT_STREQ(printed, expectedPoint);
    EXPECT_EQ(QLocale::system().decimalPoint(), QString::fromLatin1(expectedPoint + 1, 1));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines = {HeaderLine()};
    for (const NumberRow& row : NumberRows()) {
        QStringList fields(24);
        fields[0] = u" 7701234567"_s;
        fields[8] = row.field;
        fields[10] = row.field;
        fields[22] = u"223-ФЗ"_s;
        lines.append(TableLine(fields));
    }
    WriteTable(dir.filePath(u"data31.csv"_s), lines);

    output::ExportWorkbook(
        dir.path() + u"/"_s, u"data31.csv"_s, [](const QString&) {}, false);

    const ReadBack workbook = ReadWorkbook(dir.filePath(u"data31.xlsx"_s));
    ASSERT_EQ(workbook.rows.size(), NumberRows().size() + 1);
    // Column widths are numbers in the file too: 27 characters for column 11,
    // stored with their padding (see WorkbookExportTest.ColumnsAndPanesAreSet).
    ASSERT_TRUE(workbook.columnWidth(11).has_value());
    EXPECT_DOUBLE_EQ(*workbook.columnWidth(11), 7094.0 / 256.0);
    for (size_t i = 0; i < NumberRows().size(); ++i) {
        const NumberRow& row = NumberRows()[i];
        SCOPED_TRACE("field \"" + row.field.toStdString() + "\"");
        std::vector<Cell> expected = TextRow({u"7701234567"_s});
        expected[8] = row.cell;
        expected[10] = row.cell;
        expected[12] = TextCell(u"01."_s);
        expected[13] = TextCell(u"01."_s);
        expected[22] = TextCell(u"223-ФЗ"_s);
        ExpectRow(workbook, static_cast<int>(i) + 2, expected);
    }
}

}  // namespace
