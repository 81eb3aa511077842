// Columns 9 and 11 under the operator's regional settings. The test process's
// locale is pinned by CTest: the CommaLocale tests run under LC_ALL=ru_RU.UTF-8,
// the PointLocale tests under LC_ALL=en_US.UTF-8.
#include "WorkbookTestSupport.h"

#include "output/WorkbookExport.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;
using namespace workbook_test;

struct NumberRow {
    QString field;
    Cell underComma;
    Cell underPoint;
};

// One table line per case, the field in both number columns.
const std::vector<NumberRow>& NumberRows()
{
    static const std::vector<NumberRow> rows = {
        {u"5"_s, NumberCell(5), NumberCell(5)},
        {u"0"_s, NumberCell(0), NumberCell(0)},
        {u"1,5"_s, NumberCell(1.5), TextCell(u"1,5"_s)},
        {u"1.5"_s, TextCell(u"1.5"_s), NumberCell(1.5)},
        {u"1234567,89"_s, NumberCell(1234567.89), TextCell(u"1234567,89"_s)},
        {u"-0,5"_s, NumberCell(-0.5), TextCell(u"-0,5"_s)},
        {u"-0.5"_s, TextCell(u"-0.5"_s), NumberCell(-0.5)},
        {u"-1"_s, TextCell(u"-1"_s), TextCell(u"-1"_s)},
        {u"-5"_s, TextCell(u"-5"_s), TextCell(u"-5"_s)},
        {u"abc"_s, TextCell(u"abc"_s), TextCell(u"abc"_s)},
        {u""_s, EmptyCell(), EmptyCell()},
        {u"1 234"_s, TextCell(u"1 234"_s), TextCell(u"1 234"_s)},
        {u"1,234.5"_s, TextCell(u"1,234.5"_s), TextCell(u"1,234.5"_s)},
        {u"1e3"_s, TextCell(u"1e3"_s), TextCell(u"1e3"_s)},
    };
    return rows;
}

void ExportAndCheck(bool commaLocale)
{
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
    for (size_t i = 0; i < NumberRows().size(); ++i) {
        const NumberRow& row = NumberRows()[i];
        SCOPED_TRACE("field \"" + row.field.toStdString() + "\"");
        std::vector<Cell> expected = TextRow({u"7701234567"_s});
        expected[8] = commaLocale ? row.underComma : row.underPoint;
        expected[10] = expected[8];
        expected[12] = TextCell(u"01."_s);
        expected[13] = TextCell(u"01."_s);
        expected[22] = TextCell(u"223-ФЗ"_s);
        ExpectRow(workbook, static_cast<int>(i) + 2, expected);
    }
}

TEST(WorkbookCommaLocale, NumberColumnsFollowTheDecimalComma)
{
    ASSERT_EQ(QLocale::system().decimalPoint().toStdString(), ",") << "the test runs under LC_ALL=ru_RU.UTF-8";
    ExportAndCheck(true);
}

TEST(WorkbookPointLocale, NumberColumnsFollowTheDecimalPoint)
{
    ASSERT_EQ(QLocale::system().decimalPoint().toStdString(), ".") << "the test runs under LC_ALL=en_US.UTF-8";
    ExportAndCheck(false);
}

}  // namespace
