/*
 * Feeds single rows of table markup to RowCells and checks the cell count, the raw text of cells
 * numbered from 1, and whether the row is blank. Each listed row is compared with cells worked out
 * by hand and then with markup::RowCell, so the two readers have to agree, even on broken markup.
 * A separate test covers a row far longer than the listed ones.
 */
#include "FixtureLines.h"
#include "harvest/extraction/RowCells.h"
#include "markup/TableNormaliser.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using harvest::RowCells;

namespace {

struct RowCase {
    const char* name;
    QString row;
    QStringList cells;  // worked out by hand
    bool allBlank;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowCellsTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowCellsTest, ReadsEveryCellAsRowCellDoes)
{
    const RowCase& c = GetParam();
    const RowCells cells(c.row);
    // A wrong count ends the test here, before cells are compared by number.
    ASSERT_EQ(cells.count(), c.cells.size());
    for (int n = 1; n <= c.cells.size(); ++n)
        EXPECT_EQ(cells.cell(n), c.cells.at(n - 1)) << "cell " << n;
    EXPECT_EQ(cells.cell(0), QString());
    EXPECT_EQ(cells.cell(-1), QString());
    EXPECT_EQ(cells.cell(c.cells.size() + 1), QString());
    EXPECT_EQ(cells.allBlank(), c.allBlank);

    // The one-pass reading gives what the markup helper gives cell by cell.
    for (int n = 0; n <= c.cells.size() + 1; ++n)
        EXPECT_EQ(cells.cell(n), markup::RowCell(c.row, n)) << "cell " << n;
}

// Blankness disregards tags and a literal "&nbsp;", but the character U+00A0 and other entities
// count as text. The names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowCellsTest,
    testing::Values(
        RowCase{"NormalisedRow",
                u"<tr>\r\n<td>1</td>\r\n<td>a<br>b</td>\r\n<td></td>\r\n"_s,
                {u"1"_s, u"a<br>b"_s, u""_s},
                false},
        RowCase{
            "CellsWithAttributes", u"<tr><td class=\"x\">A</td><td colspan=\"2\">B</td>"_s, {u"A"_s, u"B"_s}, false},
        // A nested "<td" counts as a cell of its own; the outer cell ends at the first "</td>".
        RowCase{"NestedTable",
                u"<tr><td>x<table><tr><td>in</td></tr></table>y</td><td>z</td>"_s,
                {u"x<table><tr><td>in"_s, u"in"_s, u"z"_s},
                false},
        RowCase{"MissingCloseGivesEmptyCells", u"<tr><td>a<td>b"_s, {u""_s, u""_s}, true},
        RowCase{"MissingTagEnd", u"<tr><td>a</td><td"_s, {u"a"_s, u""_s}, false},
        RowCase{"UpperCaseIsNoCell", u"<tr><TD>a</TD>"_s, {}, true},
        RowCase{"BlankAndMarkupOnly",
                u"<tr><td> &nbsp; </td><td><br></td><td>\r\n</td><td><span></span></td>"_s,
                {u" &nbsp; "_s, u"<br>"_s, u"\r\n"_s, u"<span></span>"_s},
                true},
        RowCase{"NoBreakSpaceIsNotBlank", u"<tr><td>\u00A0</td>"_s, {u"\u00A0"_s}, false},
        RowCase{"EntityIsNotBlank", u"<tr><td> &amp; </td>"_s, {u" &amp; "_s}, false},
        RowCase{"TextAfterTagIsNotBlank", u"<tr><td></td><td> <b>x</b></td>"_s, {u""_s, u" <b>x</b>"_s}, false},
        RowCase{"UnclosedTagSwallowsText", u"<tr><td>\t<i x</td>"_s, {u"\t<i x"_s}, true},
        RowCase{"NoCells", u"<tr>\r\n"_s, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows with many cells and no "</td>" are read in one pass.
TEST(RowCellsLargeTest, ManyUnclosedCells)
{
    // The row is 4 + 100000 * 5 = 500004 characters long, so a search to its end for each cell's
    // "</td>" would take quadratic time.
    QString row = u"<tr>"_s;
    for (int i = 0; i < 100000; ++i)
        row += u"<td>x"_s;
    const RowCells cells(row);
    EXPECT_EQ(cells.count(), 100000);
    // The "x" after each "<td>" belongs to no closed cell, so the last cell is empty and the whole
    // row is blank.
    EXPECT_EQ(cells.cell(100000), QString());
    EXPECT_TRUE(cells.allBlank());
}

}  // namespace
