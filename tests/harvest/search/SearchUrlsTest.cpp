/*
 * Pins the search URLs character by character: the encoding of the key phrase, the fragments for
 * the filter boxes and the complete URLs of the first and of further pages. The expected texts are
 * literals and do not come from the builders, so a changed parameter or a changed order shows up
 * here. A ControlSnapshot carries the state of the boxes and the two years into the builders.
 */
#include "harvest/search/SearchUrls.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The name becomes the suffix of the test's name, so it has to be unique and may hold just letters
// and digits, without blanks or hyphens.
struct EncodeCase {
    const char* name;
    QString keyPhrase;
    QString encoded;
};

class UrlEncodeTest : public testing::TestWithParam<EncodeCase> {};

// The encoder is stricter than usual URL encoding, which leaves the hyphen, underscore, dot and
// tilde alone. A blank becomes %20 and not a plus.
TEST_P(UrlEncodeTest, WritesEveryByteButLettersAndDigitsInPercentForm)
{
    EXPECT_EQ(harvest::UrlEncode(GetParam().keyPhrase), GetParam().encoded);
}

// Expected forms worked out from the UTF-8 bytes by hand.
INSTANTIATE_TEST_SUITE_P(Cases, UrlEncodeTest,
                         testing::Values(EncodeCase{"Inn", u"7530000048"_s, u"7530000048"_s},
                                         EncodeCase{"Letters", u"AbcXYZ09"_s, u"AbcXYZ09"_s},
                                         // И = U+0418 = D0 98, Н = U+041D = D0 9D
                                         EncodeCase{"Cyrillic", u"ИНН"_s, u"%D0%98%D0%9D%D0%9D"_s},
                                         EncodeCase{"Blank", u"a b"_s, u"a%20b"_s},
                                         EncodeCase{"LeadingBlank", u" 7530000048"_s, u"%207530000048"_s},
                                         EncodeCase{"UnreservedAreEncodedToo", u"-_.~"_s, u"%2D%5F%2E%7E"_s},
                                         EncodeCase{"PlusAndPercent", u"+%&="_s, u"%2B%25%26%3D"_s},
                                         // U+1F600 (a surrogate pair) = F0 9F 98 80
                                         EncodeCase{"FourByteCharacter", u"\U0001F600"_s, u"%F0%9F%98%80"_s},
                                         EncodeCase{"Empty", QString(), QString()}),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// There is no slash at the end, because the path that follows brings its own.
const QString kBase = u"https://portal.test"_s;
// This part is expected in its encoded form as it stands. It contains a plus, which UrlEncode
// would not write for a blank, so it cannot be produced by passing a text through that function.
const QString kFilterName =
    u"&morphology=on&search-filter=%D0%94%D0%B0%D1%82%D0%B5+%D1%80%D0%B0%D0%B7%D0%BC%D0%B5%D1%89%D0%B5%D0%BD%D0%B8%D1%8F"_s;

harvest::ControlSnapshot allChecked()
{
    harvest::ControlSnapshot c;
    // All five boxes are set, so a test that uses this snapshot sees each box's fragment.
    c.structured = c.notStructured = c.fz44 = c.fz223 = c.fz94 = true;
    c.yearFrom = 2023;
    c.yearTo = 2025;
    return c;
}

TEST(SearchUrlTest, FirstPageHasEveryPartInOrder)
{
    // One comparison of the whole URL fixes the order of the parameters as well as their values:
    // key phrase, fixed filter, boxes, years, then sorting and paging.
    const QString expected =
        kBase + u"/epz/orderplan/search/results.html?searchString=7530000048"_s + kFilterName +
        u"&structuredCheckBox=on&structured=true&notStructuredCheckBox=on&notStructured=true"_s +
        u"&fz44=on&fz223=on&fz94=on&actualPeriodRangeYearFrom=2023&actualPeriodRangeYearTo=2025"_s +
        u"&orderPlanSearchPlace=PLANS_AND_DOCUMENTS&sortBy=BY_MODIFY_DATE&pageNumber=1&sortDirection=false"_s +
        u"&recordsPerPage=_500&showLotsInfoHidden=true&searchType=false"_s;
    EXPECT_EQ(harvest::firstSearchUrl(kBase, u"7530000048"_s, allChecked()), expected);
}

TEST(SearchUrlTest, UncheckedBoxesLeaveOnlyTheYears)
{
    harvest::ControlSnapshot c;
    // All boxes are cleared explicitly, so the test does not lean on the defaults of the snapshot.
    c.structured = c.notStructured = c.fz44 = c.fz223 = c.fz94 = false;
    c.yearFrom = 2019;
    c.yearTo = 2020;
    // A cleared box leaves its parameter out altogether and does not write an off value. The blank
    // in front of the key phrase is kept and encoded, not trimmed.
    const QString expected = kBase + u"/epz/orderplan/search/results.html?searchString=%20x"_s + kFilterName +
                             u"&actualPeriodRangeYearFrom=2019&actualPeriodRangeYearTo=2020"_s +
                             u"&orderPlanSearchPlace=PLANS_AND_DOCUMENTS&sortBy=BY_MODIFY_DATE&pageNumber=1"_s +
                             u"&sortDirection=false&recordsPerPage=_500&showLotsInfoHidden=true&searchType=false"_s;
    EXPECT_EQ(harvest::firstSearchUrl(kBase, u" x"_s, c), expected);
}

TEST(SearchUrlTest, SingleBoxesGiveTheirOwnFragment)
{
    harvest::ControlSnapshot c;
    c.structured = c.notStructured = c.fz44 = c.fz223 = c.fz94 = false;
    c.fz223 = true;
    // The years were not set in this snapshot, so this line also relies on their default of 0.
    // They are written even then.
    EXPECT_EQ(harvest::filterFragments(c), u"&fz223=on&actualPeriodRangeYearFrom=0&actualPeriodRangeYearTo=0"_s);
    // The box is cleared again so that the next expectation shows the fragment of the other box
    // alone. That box writes two parameters, where fz223 writes one.
    c.fz223 = false;
    c.notStructured = true;
    c.yearFrom = 2024;
    c.yearTo = 2024;
    EXPECT_EQ(harvest::filterFragments(c),
              u"&notStructuredCheckBox=on&notStructured=true&actualPeriodRangeYearFrom=2024"
              u"&actualPeriodRangeYearTo=2024"_s);
}

TEST(SearchUrlTest, FurtherPageKeepsTheOrderAndAddsSavedSearchParameters)
{
    // The page number sits in the middle of the URL, in the place where the first page has 1. The
    // three saved-search parameters come last and stay empty, but their names must be there.
    const QString expected =
        kBase + u"/epz/orderplan/search/results.html?searchString=7530000048"_s + kFilterName +
        u"&structuredCheckBox=on&structured=true&notStructuredCheckBox=on&notStructured=true"_s +
        u"&fz44=on&fz223=on&fz94=on&actualPeriodRangeYearFrom=2023&actualPeriodRangeYearTo=2025"_s +
        u"&orderPlanSearchPlace=PLANS_AND_DOCUMENTS&sortBy=BY_MODIFY_DATE&pageNumber=3&sortDirection=false"_s +
        u"&recordsPerPage=_500&showLotsInfoHidden=true&searchType=false"_s +
        u"&savedUrl=&selectedOrderPlanName=&savedSearchSettingsIdHidden="_s;
    EXPECT_EQ(harvest::nextSearchUrl(kBase, u"7530000048"_s, allChecked(), u"3"_s), expected);
}

}  // namespace
