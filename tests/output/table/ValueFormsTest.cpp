/*
 * Checks three text functions against tables of named cases: collapsing runs of blanks, turning
 * decimal points into commas, and cleaning free text. One case type serves the three fixtures;
 * each parameterized test passes the case's input to its function and compares the whole result.
 * The fixtures hold no state, so the cases do not depend on their order.
 */
#include "output/ValueForms.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using output::CleanFreeText;
using output::CollapseBlanks;
using output::ToDecimalComma;

namespace {

struct FormCase {
    const char* name;
    QString input;
    QString expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

class CollapseBlanksTest : public testing::TestWithParam<FormCase> {};

TEST_P(CollapseBlanksTest, LeavesNoTwoBlanksSideBySide)
{
    EXPECT_EQ(CollapseBlanks(GetParam().input), GetParam().expected);
}

// Runs at the ends shrink to one blank but are not trimmed away. Tabs and no-break spaces are not
// blanks here, so a pair of them stays a pair.
INSTANTIATE_TEST_SUITE_P(Cases, CollapseBlanksTest,
                         testing::Values(FormCase{"FiveBlanksBetweenWords", u"a     b"_s, u"a b"_s},
                                         FormCase{"RunsAtBothEnds", u"  a  b   "_s, u" a b "_s},
                                         FormCase{"OddAndEvenRuns", u"a   b    c"_s, u"a b c"_s},
                                         FormCase{"TabsAndNoBreakSpacesStay", u"a\t\tb\u00A0\u00A0c \t d"_s,
                                                  u"a\t\tb\u00A0\u00A0c \t d"_s},
                                         FormCase{"Empty", u""_s, u""_s}, FormCase{"OnlyBlanks", u"    "_s, u" "_s}),
                         [](const auto& info) { return std::string(info.param.name); });

class ToDecimalCommaTest : public testing::TestWithParam<FormCase> {};

TEST_P(ToDecimalCommaTest, CommaForPointAndNoBlanks)
{
    EXPECT_EQ(ToDecimalComma(GetParam().input), GetParam().expected);
}

// Nothing checks that the text is a number: 1.2.3 simply becomes 1,2,3. Plain blanks go, a
// no-break space stays.
INSTANTIATE_TEST_SUITE_P(Cases, ToDecimalCommaTest,
                         testing::Values(FormCase{"TwelveFifty", u"12.50"_s, u"12,50"_s},
                                         FormCase{"Thousand", u"1 000"_s, u"1000"_s},
                                         FormCase{"Millions", u"1 234 567.89"_s, u"1234567,89"_s},
                                         FormCase{"EveryPoint", u"1.2.3"_s, u"1,2,3"_s},
                                         FormCase{"NoBreakSpaceStays", u"1\u00A0000.5"_s, u"1\u00A0000,5"_s},
                                         FormCase{"Empty", u""_s, u""_s}),
                         [](const auto& info) { return std::string(info.param.name); });

class CleanFreeTextTest : public testing::TestWithParam<FormCase> {};

TEST_P(CleanFreeTextTest, CleansTrimsCollapsesAndTurnsQuotes)
{
    EXPECT_EQ(CleanFreeText(GetParam().input), GetParam().expected);
}

// Line breaks are dropped without leaving a blank, so ab CR LF cd gives abcd. Two nbsp entities
// end as one blank, while a no-break space character already in the input stays, even at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanFreeTextTest,
    testing::Values(FormCase{"TagsAndEntities", u"<span>Поставка&nbsp;&nbsp;&laquo;бумаги&raquo;</span>"_s,
                             u"Поставка 'бумаги'"_s},
                    FormCase{"TrimmedBeforeCollapse", u"\t  Работы<br>  по  ремонту \r\n"_s, u"Работы по ремонту"_s},
                    FormCase{"LineBreaksRunTogether", u"ab\r\ncd"_s, u"abcd"_s},
                    FormCase{"QuotesBecomeApostrophes", u"ООО \"Ромашка\""_s, u"ООО 'Ромашка'"_s},
                    FormCase{"NoBreakSpaceAtEndStays", u"a\u00A0"_s, u"a\u00A0"_s}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
