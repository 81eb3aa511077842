// The table normaliser and the cell readers on hand-worked tables.
#include "markup/TableNormaliser.h"
#include "markup/TableRows.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace markup;

namespace {

// The emitted form of a plain grid, written out place by place.
QString grid(const std::vector<QStringList>& rows)
{
    // The text must match the normaliser's output character by character: CR LF after each line,
    // but none after "</table>". An empty list gives a row without places.
    QString text = u"<table border=\"1\">\r\n"_s;
    for (const QStringList& row : rows) {
        text += u"<tr>\r\n"_s;
        for (const QString& place : row)
            text += u"<td>"_s + place + u"</td>\r\n"_s;
        text += u"</tr>\r\n"_s;
    }
    return text + u"</table>"_s;
}

// The rows are 1 + 1 + 2 = 4, 3 and 1 + 3 = 4 columns wide, so the grid has four. A covers the
// first place of the second row and pushes D, E and F one place to the right.
const QString kThreeRows =
    u"<table>\n<tr>\n<td rowspan=\"2\">A</td>\n<td>B</td>\n<td colspan=\"2\">C</td>\n</tr>\n"
    u"<tr>\n<td>D</td>\n<td>E</td>\n<td>F</td>\n</tr>\n"
    u"<tr>\n<td>G</td>\n<td colspan=\"3\">H</td>\n</tr>\n</table>"_s;

TEST(NormaliseTable, MergedCellsFillEveryPlaceTheyCover)
{
    const QString expected =
        u"<table border=\"1\">\r\n"
        u"<tr>\r\n<td>A</td>\r\n<td>B</td>\r\n<td>C</td>\r\n<td>C</td>\r\n</tr>\r\n"
        u"<tr>\r\n<td>A</td>\r\n<td>D</td>\r\n<td>E</td>\r\n<td>F</td>\r\n</tr>\r\n"
        u"<tr>\r\n<td>G</td>\r\n<td>H</td>\r\n<td>H</td>\r\n<td>H</td>\r\n</tr>\r\n"
        u"</table>"_s;
    EXPECT_EQ(NormaliseTable(kThreeRows), expected);
    // Checks grid itself against the text written out by hand, since later tests build what they
    // expect with it.
    EXPECT_EQ(
        grid({{u"A"_s, u"B"_s, u"C"_s, u"C"_s}, {u"A"_s, u"D"_s, u"E"_s, u"F"_s}, {u"G"_s, u"H"_s, u"H"_s, u"H"_s}}),
        expected);
}

// Feeds the normaliser's output to the cell readers. A is read from a row in which it was not
// written, since the merged cell is repeated there. Cell 5 lies past the width of 4 and reads as
// empty.
TEST(NormaliseTable, RowCellReadsTheNormalisedRows)
{
    const QStringList rows = tableRows(NormaliseTable(kThreeRows));
    // ASSERT rather than EXPECT, as the lines below index into the list and must not run when it
    // is shorter.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(RowCell(rows[1], 1), u"A"_s);
    EXPECT_EQ(RowCell(rows[1], 4), u"F"_s);
    EXPECT_EQ(RowCell(rows[1], 5), QString());
    EXPECT_EQ(RowCell(rows[2], 3), u"H"_s);
}

// The name becomes the last part of the test's name, so it must be unique within its suite and is
// best kept to letters and digits.
struct TableCase {
    const char* name;
    QString input;
    QString expected;
};

class NormaliseTableTest : public testing::TestWithParam<TableCase> {};

// Compares the whole text, so line breaks and the lines around the table count too.
TEST_P(NormaliseTableTest, Rewrites)
{
    EXPECT_EQ(NormaliseTable(GetParam().input), GetParam().expected);
}

// Stands for the rewritten table in cases that are about the text around it.
const QString kOneCell = grid({{u"x"_s}});

// RowspanPushesLastCellOut: the width is 2, S takes the first place of row two, b the second, and
// c is dropped. UnquotedColspanCountsAsOne: the digit is taken for the opening quote, so the value
// read is ">" and counts as 1. A rowspan of 0 moves the column without filling it; a colspan of 0
// does neither. In the unclosed cases the nested tag widens the table, but its place is filled
// only if the walk meets it: three characters into "a<td>b" is the tag's "d", while in "abcd<td>x"
// the tag is still ahead.
INSTANTIATE_TEST_SUITE_P(
    Grids, NormaliseTableTest,
    testing::Values(
        TableCase{"HeaderRowGivesEmptyPlaces",
                  u"<table>\r\n<tr><th>X</th><th>Y</th></tr>\r\n<tr><td>1</td><td>2</td></tr>\r\n</table>"_s,
                  grid({{QString(), QString()}, {u"1"_s, u"2"_s}})},
        TableCase{"RowspanPushesLastCellOut",
                  u"<table><tr><td rowspan=\"2\">S</td><td>a</td></tr><tr><td>b</td><td>c</td></tr></table>"_s,
                  grid({{u"S"_s, u"a"_s}, {u"S"_s, u"b"_s}})},
        TableCase{"RowspanPastLastRowFillsOnlyRowsThatExist",
                  u"<table><tr><td rowspan=\"5\">S</td><td>a</td></tr><tr><td>b</td></tr></table>"_s,
                  grid({{u"S"_s, u"a"_s}, {u"S"_s, u"b"_s}})},
        TableCase{"UnquotedColspanCountsAsOne",
                  u"<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr></table>"_s,
                  grid({{u"a"_s, u"b"_s, QString()}, {u"c"_s, u"d"_s, u"e"_s}})},
        TableCase{"CapitalMarkupRecognisedOutputLower",
                  u"<TABLE><TR><TD ROWSPAN=\"2\">A</TD><TD>B</TD></TR><TR><TD>C</TD></TR></TABLE>"_s,
                  grid({{u"A"_s, u"B"_s}, {u"A"_s, u"C"_s}})},
        TableCase{"LinesAroundKeptAfterFollowsTable",
                  u"before\r\n<table>\r\n<tr><td>x</td></tr>\r\n</table>\r\nafter"_s,
                  u"before\r\n"_s + kOneCell + u"after\r\n"_s},
        TableCase{"EveryLineBreakBecomesCrLf", u"p1\rp2\n<table><tr><td>x</td></tr></table>\nq1\rq2\r\n"_s,
                  u"p1\r\np2\r\n"_s + kOneCell + u"q1\r\nq2\r\n"_s},
        TableCase{"BreakAtEndAddsNoLine", u"<table><tr><td>x</td></tr></table>\r\n"_s, kOneCell},
        TableCase{"EmptyLineAfterTableKept", u"<table><tr><td>x</td></tr></table>\r\n\r\n"_s, kOneCell + u"\r\n"_s},
        TableCase{"TextBesideTableOnItsLinesLost", u"lost<table><tr><td>x</td></tr></table>also lost"_s, kOneCell},
        TableCase{"LineBreakInCellBecomesCrLf", u"<table><tr><td>a\nb</td></tr></table>"_s, grid({{u"a\r\nb"_s}})},
        TableCase{"LaterTablePassesAsLines",
                  u"<table><tr><td>1</td></tr></table>\n<table><tr><td>2</td></tr></table>"_s,
                  grid({{u"1"_s}}) + u"<table><tr><td>2</td></tr></table>\r\n"_s},
        TableCase{"LaterTableLineReplacesEarlier",
                  u"<table><tr><td>old</td></tr>\n<table><tr><td>new</td></tr></table>"_s,
                  u"<table><tr><td>old</td></tr>\r\n"_s + grid({{u"new"_s}})},
        TableCase{"RowsWithoutCellsGiveWidthZero", u"<table><tr><th>h</th></tr></table>"_s,
                  u"<table border=\"1\">\r\n<tr>\r\n</tr>\r\n</table>"_s},
        TableCase{"ColspanZeroPlacesNothingKeepsColumn",
                  u"<table><tr><td colspan=\"0\">z</td><td>a</td></tr><tr><td>b</td><td>c</td></tr></table>"_s,
                  grid({{u"a"_s, QString()}, {u"b"_s, u"c"_s}})},
        TableCase{"RowspanZeroPlacesNothingMovesColumn",
                  u"<table><tr><td rowspan=\"0\">z</td><td>a</td></tr></table>"_s, grid({{QString(), u"a"_s}})},
        TableCase{"ColspanOverwritesCoveredPlace",
                  u"<table><tr><td>A</td><td rowspan=\"2\">B</td></tr><tr><td colspan=\"2\">C</td></tr></table>"_s,
                  grid({{u"A"_s, u"B"_s}, {u"C"_s, u"C"_s}})},
        TableCase{"WalkResumesAtFirstCellClose", u"<table><tr><td>a<td>b</td>c</td></tr></table>"_s,
                  grid({{u"a<td>b</td>c"_s, QString()}})},
        TableCase{"UnclosedCellResumesThreePastContent", u"<table><tr><td>a<td>b</tr></table>"_s,
                  grid({{u"a<td>b</tr>"_s, QString()}})},
        TableCase{"UnclosedCellLaterCellStillFound", u"<table><tr><td>abcd<td>x</tr></table>"_s,
                  grid({{u"abcd<td>x</tr>"_s, u"x</tr>"_s}})},
        TableCase{"CyrillicContent", u"<table><tr><td colspan=\"2\">Поставка&nbsp;бумаги</td></tr></table>"_s,
                  grid({{u"Поставка&nbsp;бумаги"_s, u"Поставка&nbsp;бумаги"_s}})}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative colspan moves the column back, never before the first column.
INSTANTIATE_TEST_SUITE_P(
    NegativeColspan, NormaliseTableTest,
    testing::Values(
        TableCase{"PlacesNothingColumnStaysAtFirst",
                  u"<table><tr><td colspan=\"-3\">X</td><td>Y</td></tr><tr><td>P</td><td>Q</td></tr></table>"_s,
                  grid({{u"Y"_s, QString()}, {u"P"_s, u"Q"_s}})},
        TableCase{"MovesBackAndLaterCellOverwrites",
                  u"<table><tr><td colspan=\"2\">A</td><td colspan=\"-5\">B</td><td>C</td></tr>"
                  u"<tr><td>1</td><td>2</td><td>3</td></tr></table>"_s,
                  grid({{u"C"_s, u"A"_s, QString()}, {u"1"_s, u"2"_s, u"3"_s}})},
        TableCase{
            "CoveredPlacesStillSkipped",
            u"<table><tr><td rowspan=\"2\">R</td><td>S</td></tr><tr><td colspan=\"-1\">N</td><td>T</td></tr></table>"_s,
            grid({{u"R"_s, u"S"_s}, {u"R"_s, u"T"_s}})},
        TableCase{"LowestValue",
                  u"<table><tr><td colspan=\"-2147483648\">X</td><td>Y</td></tr><tr><td>1</td></tr></table>"_s,
                  grid({{u"Y"_s}, {u"1"_s}})}),
    [](const auto& info) { return std::string(info.param.name); });

// None of these depends on a limit: the table has no closing line, a closing line comes before any
// opening one, there is no row, or there is no text. The input must come back with its own line
// breaks, not CR LF.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, NormaliseTableTest,
    testing::Values(TableCase{"NoClosingTable", u"<table><tr><td>x</td></tr>"_s, u"<table><tr><td>x</td></tr>"_s},
                    TableCase{"ClosingLineBeforeOpening", u"</table>\n<table><tr><td>x</td></tr>\n</table>"_s,
                              u"</table>\n<table><tr><td>x</td></tr>\n</table>"_s},
                    TableCase{"NoRow", u"<table><td>x</td></table>"_s, u"<table><td>x</td></table>"_s},
                    TableCase{"Empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// The widest row comes last, so the width has to be known before any row is written; taking it
// from the first rows would give 1.
TEST(NormaliseTable, WidestRowLastWidensEveryRow)
{
    // 100 rows of one cell, the last of them spanning two rows, then one row
    // of three cells: the width is 3 and every grid row has three places.
    QString table = u"<table>"_s;
    std::vector<QStringList> expected;
    for (int r = 0; r < 100; ++r) {
        const QString span = r == 99 ? u" rowspan=\"2\""_s : QString();
        table += u"<tr><td"_s + span + u">"_s + QString::number(r) + u"</td></tr>"_s;
        expected.push_back({QString::number(r), QString(), QString()});
    }
    table += u"<tr><td>a</td><td>b</td><td>c</td></tr></table>"_s;
    // Row 99 covers the last row's first place: a and b go right of it, c is dropped.
    expected.push_back({u"99"_s, u"a"_s, u"b"_s});
    EXPECT_EQ(NormaliseTable(table), grid(expected));
}

// The cap applies to the width as well as to the cell, so the grid has 1000 columns, not 5000 with
// most of them empty.
TEST(NormaliseTableLimits, ColspanAboveLimitCountsAsLimit)
{
    const QString result = NormaliseTable(u"<table><tr><td colspan=\"5000\">w</td></tr></table>"_s);
    EXPECT_EQ(result, grid({QStringList(1000, u"w"_s)}));
}

TEST(NormaliseTableLimits, RowspanAboveLimitCountsAsLimit)
{
    // 65536 rows of one column; the first cell's rowspan of 70000 reaches
    // only rows 0 .. 65533, so the last two rows show their own cells.
    QString table = u"<table><tr><td rowspan=\"70000\">A</td></tr>"_s;
    // With the first row this makes 65536 rows, two more than the capped rowspan of 65534 can
    // reach.
    for (int r = 1; r < 65536; ++r)
        table += u"<tr><td>b</td></tr>"_s;
    table += u"</table>"_s;
    const QStringList rows = tableRows(NormaliseTable(table));
    ASSERT_EQ(rows.size(), 65536);
    // Rows 1 and 65533 are the first and last ones covered from above; there the row's own b finds
    // its only column taken and is dropped.
    EXPECT_EQ(RowCell(rows[1], 1), u"A"_s);
    EXPECT_EQ(RowCell(rows[65533], 1), u"A"_s);
    EXPECT_EQ(RowCell(rows[65534], 1), u"b"_s);
    EXPECT_EQ(RowCell(rows[65535], 1), u"b"_s);
}

// The limits are given in the order places, column fills, grid characters; rewritten tells whether
// the table is expected to stay within them.
struct LimitCase {
    const char* name;
    QString input;
    TableLimits limits;
    bool rewritten;
};

class TableLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(TableLimitTest, BeyondALimitTheTextComesBackUnchanged)
{
    const LimitCase& c = GetParam();
    const QString result = NormaliseTable(c.input, c.limits);
    // None of the inputs begins with this tag, so the prefix alone shows that a grid was written.
    if (c.rewritten)
        EXPECT_TRUE(result.startsWith(u"<table border=\"1\">"_s)) << result.toStdString();
    else
        EXPECT_EQ(result, c.input);
    // The checked form says why the text came back unchanged.
    const markup::NormalisedTable checked = markup::normaliseTableChecked(c.input, c.limits);
    // Both forms must agree on the text, and the flag must be set in just those cases where a
    // limit stopped the rewrite.
    EXPECT_EQ(checked.text, result);
    EXPECT_EQ(checked.beyondLimits, !c.rewritten);
}

// The limits of 1 are as tight as the test can use without forbidding a single place, yet these
// texts must not be flagged: two have no table and the third has no row, so unchanged here means
// there was nothing to rewrite.
TEST(NormaliseTableLimits, TextWithoutATableIsNotBeyondLimits)
{
    for (const QString& text : {QString(), u"<p>no table</p>"_s, u"<table></table>"_s}) {
        const markup::NormalisedTable checked = markup::normaliseTableChecked(text, TableLimits{1, 1, 1});
        EXPECT_EQ(checked.text, text);
        EXPECT_FALSE(checked.beyondLimits) << text.toStdString();
    }
}

// Rows of 2, 1 and 1 cells: the width is 2 and the grid has 3 * 2 = 6 places, two of them empty.
const QString kThreeByTwo = u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr></table>"_s;
// Width 2 - 2 + 2 + 1 = 3; the cells fill 2 + 2 + 1 = 5 columns, as the
// negative colspan moves the column back over a's places.
const QString kRefill =
    u"<table><tr><td colspan=\"2\">a</td><td colspan=\"-2\">b</td><td colspan=\"2\">c</td>"
    u"<td>d</td></tr></table>"_s;
// The emitted grid of kThreeByTwo: 20 + 3 * 13 + 6 * 11 + 4 + 8 characters.
constexpr qint64 kThreeByTwoChars = 20 + 3 * 13 + 6 * 11 + 4 + 8;

// Each limit is tried at the exact need and one below it, while the other two are wide enough not
// to matter: 6 and 5 places, 5 and 4 fills, 137 and 136 characters. A limit is therefore
// inclusive.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, TableLimitTest,
    testing::Values(LimitCase{"PlacesAtLimit", kThreeByTwo, TableLimits{6, 100, 1000}, true},
                    LimitCase{"PlacesOverLimit", kThreeByTwo, TableLimits{5, 100, 1000}, false},
                    LimitCase{"FillsAtLimit", kRefill, TableLimits{100, 5, 1000}, true},
                    LimitCase{"FillsOverLimit", kRefill, TableLimits{100, 4, 1000}, false},
                    LimitCase{"GridCharsAtLimit", kThreeByTwo, TableLimits{100, 100, kThreeByTwoChars}, true},
                    LimitCase{"GridCharsOverLimit", kThreeByTwo, TableLimits{100, 100, kThreeByTwoChars - 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// a fills places 0 and 1, b moves the column from 2 back to 0 and places nothing, c then
// overwrites both copies of a, and d takes place 2.
TEST(NormaliseTableLimits, RefillWithinLimitKeepsLastCell)
{
    EXPECT_EQ(NormaliseTable(kRefill), grid({{u"c"_s, u"c"_s, u"d"_s}}));
}

TEST(NormaliseTableLimits, HugeMergedCellComesBackUnchangedAtOnce)
{
    // A cell of 100 000 characters spanning 1000 columns and every one of
    // 4000 rows would emit 4e11 characters: over the grid text limit.
    QString table = u"<table><tr><td colspan=\"1000\" rowspan=\"65534\">"_s + QString(100000, u'я') + u"</td></tr>"_s;
    // Rows without cells still count as rows, so the merged cell covers them; its rowspan of 65534
    // is cut at the 4000 that exist.
    for (int r = 1; r < 4000; ++r)
        table += u"<tr></tr>"_s;
    table += u"</table>"_s;
    EXPECT_EQ(NormaliseTable(table), table);
}

// 4001 rows of 1000 columns make 4 001 000 places. Each would hold a single character, so it is
// the number of places that is too high here, not the length of the cell text.
TEST(NormaliseTableLimits, GridOverPlaceLimitComesBackUnchanged)
{
    QString table = u"<table>"_s;
    for (int r = 0; r < 4001; ++r)
        table += u"<tr><td colspan=\"1000\">x</td></tr>"_s;
    table += u"</table>"_s;
    EXPECT_EQ(NormaliseTable(table), table);
}

// n counts from 1. An empty expected value can mean an empty cell or no such cell, as RowCell
// gives the same result for both.
struct CellCase {
    const char* name;
    QString row;
    int n;
    QString expected;
};

class RowCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(RowCellTest, ReadsNthCell)
{
    EXPECT_EQ(RowCell(GetParam().row, GetParam().n), GetParam().expected);
}

// Has the form tableRows returns, with "<tr>" at the start and "</tr>" left out.
const QString kRow = u"<tr>\r\n<td>01.02</td>\r\n<td class=\"c\">Бумага</td>\r\n<td></td>\r\n"_s;

// RowCell does not accept capitals, which the normaliser does, so rows in capitals have to be
// normalised first. A cell ends at the first "</td>" after its tag, which is why a nested opening
// belongs to cell 1 and is cell 2 as well. Without a close the result is empty, not the rest of
// the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowCellTest,
    testing::Values(CellCase{"First", kRow, 1, u"01.02"_s}, CellCase{"WithAttributes", kRow, 2, u"Бумага"_s},
                    CellCase{"EmptyCell", kRow, 3, QString()}, CellCase{"PastLast", kRow, 4, QString()},
                    CellCase{"Zero", kRow, 0, QString()}, CellCase{"Negative", kRow, -1, QString()},
                    CellCase{"CapitalsNotCells", u"<tr><TD>a</TD>"_s, 1, QString()},
                    CellCase{"HeaderCellsSkipped", u"<tr><th>h</th><td>v</td>"_s, 1, u"v"_s},
                    CellCase{"NoClosingGivesEmpty", u"<tr><td>open"_s, 1, QString()},
                    CellCase{"NestedOpeningCounts", u"<tr><td>a<td>b</td>"_s, 1, u"a<td>b"_s},
                    CellCase{"NestedOpeningIsNextCell", u"<tr><td>a<td>b</td>"_s, 2, u"b"_s},
                    CellCase{"RawContentKept", u"<tr><td>a&nbsp;<br>b</td>"_s, 1, u"a&nbsp;<br>b"_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct AttributeCase {
    const char* name;
    QString tag;
    QString attribute;
    QString expected;
};

class AttributeValueTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeValueTest, ReadsAsWritten)
{
    EXPECT_EQ(AttributeValue(GetParam().tag, GetParam().attribute), GetParam().expected);
}

// In "<td colspan=23>" the 2 stands where the quote is expected and is skipped, and with no
// closing quote the value runs to the end: "3>". The name is sought together with "=" and without
// a word boundary, so "xcolspan=" matches first, while a bare "colspan" or "colspan =" does not
// match.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeValueTest,
    testing::Values(
        AttributeCase{"Quoted", u"<td colspan=\"2\">"_s, u"colspan"_s, u"2"_s},
        AttributeCase{"CapitalsMatchValueAsWritten", u"<TD COLSPAN=\"Ab\">"_s, u"colspan"_s, u"Ab"_s},
        AttributeCase{"UnquotedLosesFirstCharacter", u"<td colspan=23>"_s, u"colspan"_s, u"3>"_s},
        AttributeCase{"ApostrophesRunToEnd", u"<td colspan='2'>"_s, u"colspan"_s, u"2'>"_s},
        AttributeCase{"BlanksAroundEqualsHide", u"<td colspan = \"2\">"_s, u"colspan"_s, QString()},
        AttributeCase{"TailOfLongerNameCounts", u"<td xcolspan=\"5\" colspan=\"2\">"_s, u"colspan"_s, u"5"_s},
        AttributeCase{"NameWithoutEqualsSkipped", u"<td colspan rowspan colspan=\"4\">"_s, u"colspan"_s, u"4"_s},
        AttributeCase{"Absent", u"<td rowspan=\"2\">"_s, u"colspan"_s, QString()},
        AttributeCase{"NothingAfterQuote", u"<td colspan=\""_s, u"colspan"_s, QString()},
        AttributeCase{"NoClosingQuote", u"<td colspan=\"4"_s, u"colspan"_s, u"4"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// start is 1-based and points to the first character after the opening tag: 5 after "<td>", 9
// after "<tr><td>".
struct ContentCase {
    const char* name;
    QString row;
    qsizetype start;
    QString expected;
};

class CellContentTest : public testing::TestWithParam<ContentCase> {};

TEST_P(CellContentTest, RunsToMatchingClose)
{
    EXPECT_EQ(CellContent(GetParam().row, GetParam().start), GetParam().expected);
}

// An inner "<td>" has to be closed by its own "</td>" before the outer one can end the content;
// "<th>" has no part in the count. "</td" is enough as a close, in capitals or not and without
// ">". With no close left the content runs to the end, where RowCell would give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellContentTest,
    testing::Values(ContentCase{"Plain", u"<tr><td>a</td></tr>"_s, 9, u"a"_s},
                    ContentCase{"NestedTableStays", u"<td>x<table><tr><td>n</td></tr></table>y</td>z"_s, 5,
                                u"x<table><tr><td>n</td></tr></table>y"_s},
                    ContentCase{"CapitalClose", u"<td>x</TD>"_s, 5, u"x"_s},
                    ContentCase{"CloseWithoutGreaterThan", u"<td>a</tdx"_s, 5, u"a"_s},
                    ContentCase{"NoCloseRunsToEnd", u"<td>abc<td>d"_s, 5, u"abc<td>d"_s},
                    ContentCase{"StartPastEnd", u"<td>"_s, 5, QString()},
                    ContentCase{"HeaderCellsNotCounted", u"<td>a<th>b</th></td>"_s, 5, u"a<th>b</th>"_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct RowsCase {
    const char* name;
    QString markup;
    QStringList expected;
};

class TableRowsTest : public testing::TestWithParam<RowsCase> {};

TEST_P(TableRowsTest, CutsRows)
{
    EXPECT_EQ(tableRows(GetParam().markup), GetParam().expected);
}

// A returned row starts with its "<tr>" and stops before its "</tr>". Only the exact lower-case
// tag without attributes opens a row, which is the form the normaliser writes. An opening inside a
// row stays part of that row until the close, and a last row without a close takes the rest of the
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRowsTest,
    testing::Values(RowsCase{"TwoRows", u"<table><tr>a</tr>\r\n<tr>b</tr></table>"_s, {u"<tr>a"_s, u"<tr>b"_s}},
                    RowsCase{"AttributesDoNotStartARow", u"<tr class=\"x\">a</tr>"_s, {}},
                    RowsCase{"UnclosedLastRowTakesTheRest", u"<tr>a</tr><tr>b<td>c"_s, {u"<tr>a"_s, u"<tr>b<td>c"_s}},
                    RowsCase{"OpeningInsideRowIsPartOfIt", u"<tr>a<tr>b</tr>"_s, {u"<tr>a<tr>b"_s}},
                    RowsCase{"CloseBeforeOpeningIgnored", u"</tr><tr>x</tr>"_s, {u"<tr>x"_s}},
                    RowsCase{"CapitalsNotRows", u"<TR>a</TR>"_s, {}}, RowsCase{"Empty", QString(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
