// The row conversion: one table line into the 24 values of its worksheet row.
#include "WorkbookFixtures.h"
#include "tests/support/WorkbookTestSupport.h"

#include "output/WorkbookExport.h"
#include "output/WorkbookRow.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Qt::StringLiterals;
using namespace workbook_test;

// Compares a converted row with the expected cells, value type included. An empty cell is expected
// as a QString without text, not as an invalid QVariant.
void ExpectConverted(const output::WorkbookRow& actual, const std::vector<Cell>& expected)
{
    // The loop below indexes both rows, so a difference in length must end the check here. The
    // assert returns from this helper only; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Columns are reported from 1, as the case tables count them.
        SCOPED_TRACE(testing::Message() << "column " << i + 1);
        const QVariant& got = actual[i];
        const Cell& want = expected[i];
        switch (want.kind) {
            case Cell::Kind::Empty:
                EXPECT_EQ(got.typeId(), QMetaType::QString);
                EXPECT_EQ(got.toString().toStdString(), "");
                break;
            case Cell::Kind::Text:
                EXPECT_EQ(got.typeId(), QMetaType::QString);
                // Compared as std::string so that a failure prints readable UTF-8 text.
                EXPECT_EQ(got.toString().toStdString(), want.text.toStdString());
                break;
            case Cell::Kind::Number:
                EXPECT_EQ(got.typeId(), QMetaType::Double) << "holds \"" << got.toString().toStdString() << "\"";
                EXPECT_DOUBLE_EQ(got.toDouble(), want.number);
                break;
        }
    }
}

// A line of 24 fields: a key in column 1, the given values in their columns,
// everything else empty.
QString LineWith(std::initializer_list<std::pair<int, QString>> values)
{
    // Sized for the whole line at once, so a field that is not named stays empty but keeps its
    // place.
    QStringList fields(24);
    // The key starts with a blank; the expected rows hold it without one, which also checks the
    // trimming of column 1.
    fields[0] = u" 7701234567"_s;
    for (const auto& [column, value] : values)
        fields[column - 1] = value;
    return TableLine(fields);
}

struct LineCase {
    const char* name;
    QString line;
    std::vector<Cell> expected;
};

// Lets GoogleTest print a case by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& os, const LineCase& c)
{
    return os << c.name;
}

class ConvertTableLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ConvertTableLineTest, GivesTheRowWorkedOutByHand)
{
    // Every value of these lines is a whole number where it is a number, so
    // either decimal separator gives the same row.
    for (const QString& separator : {u","_s, u"."_s}) {
        SCOPED_TRACE("decimal separator " + separator.toStdString());
        ExpectConverted(output::convertTableLine(GetParam().line, separator), GetParam().expected);
    }
}

// Takes the cells by value, so the changes do not reach the caller's row. Columns count from 1 and
// are not range checked: the row must already be long enough for each column named.
std::vector<Cell> RowWith(std::vector<Cell> cells, std::initializer_list<std::pair<int, Cell>> changes)
{
    for (const auto& [column, cell] : changes)
        cells[static_cast<size_t>(column - 1)] = cell;
    return cells;
}

std::vector<LineCase> LineCases()
{
    // Fields f1 to f26. Field 23 is then f23, which is no plan kind, so the line with too many
    // fields keeps its columns 13 and 14 unchanged.
    QStringList twentySix;
    for (int i = 1; i <= 26; ++i)
        twentySix.append(u"f"_s + QString::number(i));
    // The same texts cut after field 23, made into a purchase plan line. Field 14 is still f14 and
    // is expected as 01.f14: the day is put in front without a check that the text is a month.
    QStringList twentyThree = twentySix.mid(0, 23);
    twentyThree[22] = u"223-ФЗ"_s;
    twentyThree[12] = u"11.2023"_s;

    return {
        {"HeaderLine", HeaderLine(), TextRow(Titles())},
        {"PurchasePlan", PurchasePlanLine().line, PurchasePlanLine().row},
        {"PlanSchedule", PlanScheduleLine().line, PlanScheduleLine().row},
        {"FewerFields", ShortLine().line, ShortLine().row},
        {"JointInValue", JointInValueLine().line, JointInValueLine().row},
        {"FormulaLike", FormulaLikeLine().line, FormulaLikeLine().row},
        {"FieldsAfterThe24thIgnored", TableLine(twentySix), TextRow(twentySix.mid(0, 24))},
        // Field 23 is compared untrimmed: a blank in front of the plan kind keeps 13 and 14 as they are.
        {"PlanKindWithBlankIsNotPurchasePlan", LineWith({{13, u"03.2020"_s}, {14, u"04.2020"_s}, {23, u" 223-ФЗ"_s}}),
         RowWith(TextRow({u"7701234567"_s}),
                 {{13, TextCell(u"03.2020"_s)}, {14, TextCell(u"04.2020"_s)}, {23, TextCell(u"223-ФЗ"_s)}})},
        {"PlanKindIsCaseExact", LineWith({{13, u"03.2020"_s}, {23, u"223-фз"_s}}),
         RowWith(TextRow({u"7701234567"_s}), {{13, TextCell(u"03.2020"_s)}, {23, TextCell(u"223-фз"_s)}})},
        // 23 fields are enough for the plan kind; the missing 24th stays empty.
        {"TwentyThreeFieldsPurchasePlan", TableLine(twentyThree),
         RowWith(TextRow(twentyThree), {{13, TextCell(u"01.11.2023"_s)}, {14, TextCell(u"01.f14"_s)}})},
        {"BothDateColumnsPrefixed", LineWith({{13, u"03.2020"_s}, {14, u"12.2021"_s}, {23, u"223-ФЗ"_s}}),
         RowWith(TextRow({u"7701234567"_s}),
                 {{13, TextCell(u"01.03.2020"_s)}, {14, TextCell(u"01.12.2021"_s)}, {23, TextCell(u"223-ФЗ"_s)}})},
        {"EmptyLine", u""_s, TextRow({})},
        {"LoneQuote", u"\""_s, TextRow({})},
        {"TwoQuotes", u"\"\""_s, TextRow({})},
        // The first and the last character go, whatever they are.
        {"NoOuterQuotes", u"abc"_s, TextRow({u"b"_s})},
        // Every field is trimmed, columns 8 and 24 included; a no-break space stays.
        {"TrimmedFields",
         LineWith({{2, u"\u00A02020\u00A0"_s}, {8, u" 17.12 \t"_s}, {12, u"\tМосква\r"_s}, {24, u"link  "_s}}),
         RowWith(TextRow({u"7701234567"_s}), {{2, TextCell(u"\u00A02020\u00A0"_s)},
                                              {8, TextCell(u"17.12"_s)},
                                              {12, TextCell(u"Москва"_s)},
                                              {24, TextCell(u"link"_s)}})},
        // Fields are cut at the joints of the line only; dollar signs are
        // ordinary characters wherever they stand.
        {"DollarSignsNextToJoints", TableLine({u"a$"_s, u"$b"_s, u"$$$$$"_s, u"c$$$$$d"_s}),
         TextRow({u"a$"_s, u"$b"_s, u"$$$$$"_s, u"c$$$$$d"_s})},
        // A semicolon or a quote alone does not cut a field.
        {"SemicolonAndQuoteInValues", TableLine({u"a;b"_s, u"c\"d"_s, u"e\";f"_s, u"\"g\""_s}),
         TextRow({u"a;b"_s, u"c\"d"_s, u"e\";f"_s, u"\"g\""_s})},
    };
}

// The case name becomes part of the test's name, so it must be unique in the list and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Lines, ConvertTableLineTest, testing::ValuesIn(LineCases()),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Columns 9 and 11 under each decimal separator.
struct NumberCase {
    const char* name;
    QString field;
    QString separator;
    Cell expected;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c)
{
    return os << c.name;
}

class NumberColumnsTest : public testing::TestWithParam<NumberCase> {};

// Puts the same text into columns 9 and 11 of one line and expects the same cell in both, with the
// rest of the row unaffected.
TEST_P(NumberColumnsTest, BecomeNumbersWhenTheyParseAboveMinusOne)
{
    const NumberCase& c = GetParam();
    const output::WorkbookRow row = output::convertTableLine(LineWith({{9, c.field}, {11, c.field}}), c.separator);
    // The cells at indexes 8 and 10 are columns 9 and 11; the key in column 1 is the only other
    // value.
    std::vector<Cell> expected = TextRow({u"7701234567"_s});
    expected[8] = c.expected;
    expected[10] = c.expected;
    ExpectConverted(row, expected);
}

// The same text as a number in any other column stays text.
TEST(NumberColumns, OnlyColumnsNineAndElevenAreNumbers)
{
    const QString line =
        TableLine({u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s,
                   u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s});
    // Starts from a row that is all text and replaces the two number columns, so a number in any
    // other column fails the type check.
    std::vector<Cell> expected(24, TextCell(u"5"_s));
    expected[8] = NumberCell(5);
    expected[10] = NumberCell(5);
    ExpectConverted(output::convertTableLine(line, u","_s), expected);
}

// A text becomes a number only if the whole trimmed field parses under the given separator. 1,5 is
// 1.5 under a comma but stays text under a point. The lower limit is exclusive: -0,99 is a number,
// -1 and -1,0 stay text. Grouping characters, exponents, hexadecimal, infinity and digits other
// than 0 to 9 are not accepted. A one followed by 400 zeros is beyond the range of a double, so it
// stays text rather than becoming infinity. An empty or blank field gives an empty cell, not zero.
std::vector<NumberCase> NumberCases()
{
    return {
        {"WholeComma", u"5"_s, u","_s, NumberCell(5)},
        {"WholePoint", u"5"_s, u"."_s, NumberCell(5)},
        {"Zero", u"0"_s, u","_s, NumberCell(0)},
        {"DecimalComma", u"1,5"_s, u","_s, NumberCell(1.5)},
        {"DecimalPointUnderComma", u"1.5"_s, u","_s, TextCell(u"1.5"_s)},
        {"DecimalPoint", u"1.5"_s, u"."_s, NumberCell(1.5)},
        {"DecimalCommaUnderPoint", u"1,5"_s, u"."_s, TextCell(u"1,5"_s)},
        {"MoneyComma", u"1234567,89"_s, u","_s, NumberCell(1234567.89)},
        {"TrailingZeros", u"12,50"_s, u","_s, NumberCell(12.5)},
        {"LeadingZeros", u"007"_s, u","_s, NumberCell(7)},
        {"SeparatorFirst", u",5"_s, u","_s, NumberCell(0.5)},
        {"SeparatorLast", u"5,"_s, u","_s, NumberCell(5)},
        {"PlusSign", u"+2"_s, u","_s, NumberCell(2)},
        {"MinusHalf", u"-0,5"_s, u","_s, NumberCell(-0.5)},
        {"MinusAlmostOne", u"-0,99"_s, u","_s, NumberCell(-0.99)},
        {"MinusOne", u"-1"_s, u","_s, TextCell(u"-1"_s)},
        {"MinusOneWithDecimals", u"-1,0"_s, u","_s, TextCell(u"-1,0"_s)},
        {"MinusFive", u"-5"_s, u","_s, TextCell(u"-5"_s)},
        {"MinusFivePoint", u"-5"_s, u"."_s, TextCell(u"-5"_s)},
        {"Letters", u"abc"_s, u","_s, TextCell(u"abc"_s)},
        {"Empty", u""_s, u","_s, EmptyCell()},
        {"BlanksOnly", u"   "_s, u","_s, EmptyCell()},
        {"TrimmedBeforeParsing", u" 7\t"_s, u","_s, NumberCell(7)},
        {"GroupBlank", u"1 234,5"_s, u","_s, TextCell(u"1 234,5"_s)},
        {"GroupNoBreakSpace", u"1\u00A0234"_s, u","_s, TextCell(u"1\u00A0234"_s)},
        {"GroupPoint", u"1.234,5"_s, u","_s, TextCell(u"1.234,5"_s)},
        {"TwoSeparators", u"1,2,3"_s, u","_s, TextCell(u"1,2,3"_s)},
        {"SeparatorOnly", u","_s, u","_s, TextCell(u","_s)},
        {"SignOnly", u"-"_s, u","_s, TextCell(u"-"_s)},
        {"TwoSigns", u"--5"_s, u","_s, TextCell(u"--5"_s)},
        {"Exponent", u"1e3"_s, u"."_s, TextCell(u"1e3"_s)},
        {"Hexadecimal", u"0x10"_s, u"."_s, TextCell(u"0x10"_s)},
        {"Infinity", u"inf"_s, u"."_s, TextCell(u"inf"_s)},
        {"ArabicIndicDigit", u"\u0663"_s, u","_s, TextCell(u"\u0663"_s)},
        {"Currency", u"5 руб."_s, u","_s, TextCell(u"5 руб."_s)},
        {"TooLargeForADouble", u"1"_s + QString(400, u'0'), u","_s, TextCell(u"1"_s + QString(400, u'0'))},
        {"FormulaLike", u"=5"_s, u","_s, TextCell(u"=5"_s)},
    };
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberColumnsTest, testing::ValuesIn(NumberCases()),
                         [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

struct NameCase {
    QString table;
    QString workbook;
};

class WorkbookFileNameTest : public testing::TestWithParam<NameCase> {};

// Each occurrence of the extension is replaced, not just the last: data.csv.csv gives
// data.xlsx.xlsx.
TEST_P(WorkbookFileNameTest, ReplacesEveryCsv)
{
    EXPECT_EQ(output::workbookFileName(GetParam().table).toStdString(), GetParam().workbook.toStdString());
}

// No name generator is given, so GoogleTest numbers these cases from 0. The second name holds the
// smallest 32-bit integer, whose minus sign must survive.
INSTANTIATE_TEST_SUITE_P(Names, WorkbookFileNameTest,
                         testing::Values(NameCase{u"data123456.csv"_s, u"data123456.xlsx"_s},
                                         NameCase{u"data-2147483648.csv"_s, u"data-2147483648.xlsx"_s},
                                         NameCase{u"data.csv.csv"_s, u"data.xlsx.xlsx"_s}));

// The match is case-exact, so a name ending in .CSV is refused just like one ending in .txt.
TEST(WorkbookFileName, NameWithoutCsvIsRefused)
{
    // The workbook would otherwise take the table's own name.
    EXPECT_THROW(output::workbookFileName(u"data5.CSV"_s), platform::Failure);
    EXPECT_THROW(output::workbookFileName(u"data5.txt"_s), platform::Failure);
}

}  // namespace
