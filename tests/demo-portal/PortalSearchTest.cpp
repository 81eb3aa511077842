// The registry search: the phrase as the tool encodes it, the filters, paging,
// links back to the portal, and the fixture plans' key phrases.

#include "PortalTestHelpers.h"

using namespace Qt::StringLiterals;
using namespace portaltest;
using testsupport::DemoPortal;

namespace {

const QStringList BaseYear = {u"--base-year"_s, u"2026"_s};
const QString DemoKey = u"7530000048"_s;

QStringList lowered(const QStringList& list)
{
    QStringList out;
    for (const QString& s : list)
        out.append(s.toLower());
    return out;
}

}  // namespace

// The demo customer has purchase plans for 2023, 2025, 2026 and plan-schedules
// for 2024, 2025, 2026 (base year 2026).
struct FilterCase {
    const char* name;
    const char* filters;
    int count;

    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class PortalSearchFilterTest : public testing::TestWithParam<FilterCase> {
protected:
    static void SetUpTestSuite() { s_portal = new DemoPortal(BaseYear); }
    static void TearDownTestSuite()
    {
        delete s_portal;
        s_portal = nullptr;
    }
    static DemoPortal* s_portal;
};

DemoPortal* PortalSearchFilterTest::s_portal = nullptr;

TEST_P(PortalSearchFilterTest, CountsTheDemoCustomersPlans)
{
    const FilterCase& c = GetParam();
    const QString page = fetchText(*s_portal, searchTarget(DemoKey, QString::fromUtf8(c.filters)));
    const QStringList links = readResultPage(page, s_portal->baseUrl()).links;
    EXPECT_EQ(links.size(), c.count);
    if (c.count == 0) {
        EXPECT_TRUE(page.contains(u"Поиск не дал результатов"_s));
    } else {
        EXPECT_EQ(countText(page), QString::number(c.count));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Filters, PortalSearchFilterTest,
    testing::Values(
        FilterCase{"None", "", 6}, FilterCase{"Law44", "&fz44=on", 3}, FilterCase{"Law223", "&fz223=on", 3},
        FilterCase{"BothLaws", "&fz44=on&fz223=on", 6}, FilterCase{"Law94Only", "&fz94=on", 0},
        FilterCase{"DefaultYears", "&actualPeriodRangeYearFrom=2025&actualPeriodRangeYearTo=2027", 4},
        FilterCase{"Schedules2024", "&fz44=on&actualPeriodRangeYearFrom=2024&actualPeriodRangeYearTo=2024", 1},
        FilterCase{"Purchases2023", "&fz223=on&actualPeriodRangeYearFrom=2023&actualPeriodRangeYearTo=2023", 1},
        FilterCase{"NoPlansBefore2023", "&actualPeriodRangeYearTo=2022", 0},
        FilterCase{"FromYearOnly", "&actualPeriodRangeYearFrom=2026", 2}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(PortalSearchTest, RecordTypeFiltersSplitTheResults)
{
    DemoPortal portal(BaseYear);
    auto count = [&](const QString& filters) {
        return readResultPage(fetchText(portal, searchTarget({}, filters)), portal.baseUrl()).links.size();
    };
    const qsizetype all = count({});
    const qsizetype structured = count(u"&structuredCheckBox=on&structured=true"_s);
    const qsizetype unstructured = count(u"&notStructuredCheckBox=on&notStructured=true"_s);
    EXPECT_GT(structured, 0);
    EXPECT_GT(unstructured, 0);
    EXPECT_EQ(structured + unstructured, all);
    EXPECT_EQ(count(u"&structuredCheckBox=on&structured=true&notStructuredCheckBox=on&notStructured=true"_s), all);
}

TEST(PortalSearchTest, PhraseIsDecodedFromThePercentFormAndTrimmed)
{
    DemoPortal portal(BaseYear);
    for (const QString& phrase : {u"сосновый бор"_s, u"СОСНОВЫЙ БОР"_s, u" 7530000048"_s, u"7530000048 "_s}) {
        SCOPED_TRACE(phrase.toStdString());
        EXPECT_EQ(countText(fetchText(portal, searchTarget(phrase))), u"6"_s);
    }
}

TEST(PortalSearchTest, SmallPagesAreWalkedThroughThePaginator)
{
    DemoPortal portal({u"--base-year"_s, u"2026"_s, u"--page-size"_s, u"2"_s});
    QStringList walked;
    QStringList nextNumbers;
    int page = 1;
    for (int guard = 0; guard < 10; ++guard) {
        const QString text = fetchText(portal, searchTarget(DemoKey, {}, page));
        if (page == 1) {
            EXPECT_EQ(countText(text), u"6"_s);
        }
        const ResultPage result = readResultPage(text, portal.baseUrl());
        EXPECT_EQ(result.links.size(), 2);
        walked += result.links;
        nextNumbers.append(result.nextPage);
        if (result.nextPage.isEmpty())
            break;
        page = result.nextPage.toInt();
    }
    EXPECT_EQ(nextNumbers, (QStringList{u"2"_s, u"3"_s, QString()}));

    portal.control(u"page-size=500"_s);
    const ResultPage single = readResultPage(fetchText(portal, searchTarget(DemoKey)), portal.baseUrl());
    EXPECT_EQ(walked, single.links);
    EXPECT_TRUE(single.nextPage.isEmpty());
}

TEST(PortalSearchTest, LinksPointBackAtThePortalRelativeOrAbsolute)
{
    DemoPortal portal(BaseYear);
    const QString page = fetchText(portal, searchTarget({}));
    const QStringList links = readResultPage(page, portal.baseUrl()).links;
    EXPECT_GT(links.size(), 100);
    for (const QString& link : links)
        EXPECT_TRUE(link.startsWith(portal.baseUrl() + u"/epz/orderplan/"_s)) << link.toStdString();
    EXPECT_TRUE(page.contains(u"href=\"/epz/orderplan/purchase-plan/card/common-info.html?guid="_s));
    EXPECT_TRUE(
        page.contains(u"href=\""_s + portal.baseUrl() + u"/epz/orderplan/purchase-plan/card/common-info.html?guid="_s));
    EXPECT_TRUE(page.contains(u"href=\"/epz/orderplan/pg2020/general-info.html?"_s));
    EXPECT_TRUE(page.contains(u"href=\""_s + portal.baseUrl() + u"/epz/orderplan/pg2020/general-info.html?"_s));
    EXPECT_TRUE(page.contains(u"&amp;regNumber="_s));
    EXPECT_FALSE(page.contains(u"zakupki.gov.ru"_s));
}

TEST(PortalSearchTest, FixturePlansAreFoundByTheirKeyPhrases)
{
    DemoPortal portal;
    const QString page = fetchText(portal, searchTarget(u"ФИКСТУРЫ"_s));
    EXPECT_EQ(countText(page), u"4"_s);
    const QStringList links = readResultPage(page, portal.baseUrl()).links;
    // The literal entry of ps-repeated-heading repeats its link in capitals.
    ASSERT_EQ(links.size(), 5);
    QStringList unique;
    for (const QString& link : links)
        if (!lowered(unique).contains(link.toLower()))
            unique.append(link);
    EXPECT_EQ(
        unique,
        (QStringList{
            portal.baseUrl() +
                u"/epz/orderplan/purchase-plan/card/common-info.html?guid=5f1d2c3b-0a4e-4b6c-8d7e-9f0a1b2c3d4e&regNumber=2299000011"_s,
            portal.baseUrl() +
                u"/epz/orderplan/purchase-plan/card/common-info.html?guid=0c9e8d7f-6a5b-4c3d-9e2f-1a0b9c8d7e6f&regNumber=2299000012"_s,
            portal.baseUrl() + u"/epz/orderplan/pg2020/general-info.html?plan-number=202699990000021001"_s,
            portal.baseUrl() + u"/epz/orderplan/pg2020/general-info.html?plan-number=202699990000022001"_s}));
    EXPECT_EQ(countText(fetchText(portal, searchTarget(u"Тестовое Управление"_s))), u"1"_s);
    EXPECT_EQ(countText(fetchText(portal, searchTarget(u"9900000012"_s, u"&fz44=on"_s))), QString());

    DemoPortal without({u"--no-builtin-fixtures"_s});
    EXPECT_TRUE(fetchText(without, searchTarget(u"ФИКСТУРЫ"_s)).contains(u"Поиск не дал результатов"_s));
}
