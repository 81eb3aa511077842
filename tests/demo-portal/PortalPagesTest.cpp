// Every page kind of the demo portal, fetched over HTTPS and read with the
// tool's own markup helpers.

#include "PortalTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace portaltest;
using testsupport::DemoPortal;

namespace {

// The world is laid out around a base year; 2026 keeps these tests independent of the date.
const QStringList BaseYear = {u"--base-year"_s, u"2026"_s};
const QString DemoKey = u"7530000048"_s;
const QString DemoName =
    u"ГОСУДАРСТВЕННОЕ АВТОНОМНОЕ УЧРЕЖДЕНИЕ ЗДРАВООХРАНЕНИЯ \"КРАЕВОЙ ЦЕНТР РЕАБИЛИТАЦИИ \"СОСНОВЫЙ БОР\""_s;
// The window's default filters in 2026: both laws, planning years 2025 to 2027.
const QString DefaultFilters = u"&fz44=on&fz223=on&actualPeriodRangeYearFrom=2025&actualPeriodRangeYearTo=2027"_s;

void expectFullDocument(const QString& page)
{
    EXPECT_TRUE(page.startsWith(u"<!DOCTYPE html>"_s));
    EXPECT_TRUE(page.contains(u"<head>"_s));
    EXPECT_TRUE(page.contains(u"</html>"_s));
}

// The card that the customer page of a plan page links, read as the tool does.
QString cardOf(const DemoPortal& portal, const QString& planPage, const QString& customerLabel)
{
    const QString customerLink = linkAfter(planPage, customerLabel, portal.baseUrl());
    EXPECT_TRUE(customerLink.startsWith(portal.baseUrl())) << customerLink.toStdString();
    const QString customer = fetchText(portal, customerLink);
    expectFullDocument(customer);
    const QString cardLink = linkAfter(customer, u"УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ"_s, portal.baseUrl());
    EXPECT_TRUE(cardLink.startsWith(portal.baseUrl())) << cardLink.toStdString();
    return fetchText(portal, cardLink);
}

QStringList demoLinks(const DemoPortal& portal)
{
    return readResultPage(fetchText(portal, searchTarget(DemoKey, DefaultFilters)), portal.baseUrl()).links;
}

}  // namespace

TEST(PortalPagesTest, DemoKeyPhraseFindsTwoPlansOfEachKindInTheDefaultYears)
{
    DemoPortal portal(BaseYear);
    const QString page = fetchText(portal, searchTarget(DemoKey, DefaultFilters));
    expectFullDocument(page);
    EXPECT_EQ(countText(page), u"4"_s);
    const QStringList links = readResultPage(page, portal.baseUrl()).links;
    ASSERT_EQ(links.size(), 4);
    EXPECT_EQ(links.filter(u"guid="_s).size(), 2);
    EXPECT_EQ(links.filter(u"plan-number="_s).size(), 2);
    for (const QString& link : links)
        EXPECT_TRUE(link.startsWith(portal.baseUrl() + u"/epz/orderplan/"_s)) << link.toStdString();
}

TEST(PortalPagesTest, PurchasePlanPagesHoldTheMarkersTheToolReads)
{
    DemoPortal portal(BaseYear);
    const QStringList links = demoLinks(portal).filter(u"guid="_s);
    ASSERT_EQ(links.size(), 2);
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        const QString plan = fetchText(portal, link);
        expectFullDocument(plan);
        EXPECT_TRUE(QRegularExpression(u"^с 01\\.01\\.(2025|2026) по 31\\.12\\.\\1$"_s)
                        .match(labelled(plan, u"Период планирования</div>"_s, {}, u"</div>"_s))
                        .hasMatch());
        EXPECT_FALSE(labelled(plan, u"Статус размещения</div>"_s, {}, u"</div>"_s).isEmpty());
        EXPECT_EQ(labelled(plan, u"Наименование организации</div>"_s, {}, u"</div>"_s), DemoName);

        const QString card = cardOf(portal, plan, u">Заказчик<"_s);
        EXPECT_EQ(labelled(card, u"ИНН</div>"_s, {}, u"</div>"_s), DemoKey);
        EXPECT_EQ(labelled(card, u"Контактное лицо</span>"_s, {}, u"</span>"_s).split(u' ').size(), 3);
        EXPECT_TRUE(labelled(card, u"адрес электронной почты</span>"_s, {}, u"</span>"_s).contains(u'@'));

        const QString guid = markup::ExtractBetween(link, u"guid="_s, {}, u"&"_s);
        const QString form = fetchText(portal, u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid="_s + guid);
        const QString table = markup::ExtractBetween(form, u"</table><br><br>"_s, {}, u"</table>"_s);
        EXPECT_TRUE(table.contains(u"<table"_s));
        EXPECT_TRUE(table.contains(u"rowspan=\""_s));
        EXPECT_TRUE(table.contains(u"colspan=\""_s));
        EXPECT_TRUE(table.contains(u" Российский рубль</td>"_s));
        EXPECT_TRUE(table.contains(u"<td>Порядковый номер</td>"_s) || table.contains(u">Порядковый номер</td>"_s));
        const QString smallBusiness =
            markup::ExtractBetween(form, u">Участие субъектов малого и среднего предпринимательства в закупках<"_s,
                                   u"<table"_s, u"</table>"_s);
        EXPECT_TRUE(smallBusiness.contains(u"<tr>"_s));
    }
}

TEST(PortalPagesTest, PlanSchedulePagesHoldTheMarkersTheToolReads)
{
    DemoPortal portal(BaseYear);
    const QStringList links = demoLinks(portal).filter(u"plan-number="_s);
    ASSERT_EQ(links.size(), 2);
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        const QString plan = fetchText(portal, link);
        expectFullDocument(plan);
        const QString number = markup::ExtractBetween(link, u"plan-number="_s, {}, {});
        // The plan number begins with its planning year; the page's header shows the planning years under the same
        // label.
        EXPECT_EQ(
            labelled(plan, u"Сведения о плане-графике</h2>"_s, u"Финансовый год планирования</span>"_s, u"</span>"_s),
            number.left(4));
        EXPECT_NE(labelled(plan, u"Финансовый год планирования</span>"_s, {}, u"</span>"_s), number.left(4));
        EXPECT_FALSE(labelled(plan, u"Статус</span>"_s, {}, u"</span>"_s).isEmpty());
        const QString name = labelled(plan, u"Наименование Заказчика</span>"_s, {}, u"</span>"_s);
        EXPECT_EQ(QString(name).replace(u"&#034;"_s, u"\""_s), DemoName);

        const QString card = cardOf(portal, plan, u">Наименование Заказчика<"_s);
        EXPECT_EQ(labelled(card, u"ИНН</div>"_s, {}, u"</div>"_s), DemoKey);
        EXPECT_TRUE(labelled(card, u"Телефон</span>"_s, {}, u"</span>"_s).startsWith(u"+7 ("_s));

        const QString printFormId = markup::ExtractBetween(plan, u"?printFormId="_s, {}, u"\""_s);
        ASSERT_FALSE(printFormId.isEmpty());
        const QString form = fetchText(portal, u"/epz/orderplan/os/printForm/view.html?printFormId="_s + printFormId);
        const QString table = markup::ExtractBetween(form, u"</table><br>"_s, u"</table><br>"_s, u"</table>"_s);
        EXPECT_TRUE(table.contains(u"<td rowspan=\"3\">№ п/п</td>"_s));
        EXPECT_TRUE(table.contains(u"<td align=\"center\">2</td>"_s));  // the one-character row of column numbers
        const qsizetype total = form.indexOf(u">Всего для осуществления закупок"_s);
        ASSERT_GT(total, 0);
        const qsizetype totalRow = markup::PosInPrefix(u"<tr>"_s, form, total + 1);
        const qsizetype bodyEnd = form.indexOf(u"</tbody>"_s, totalRow);
        ASSERT_GT(totalRow, 0);
        ASSERT_GT(bodyEnd, 0);
        // The total row is followed by further rows of the same table body.
        EXPECT_GE(form.mid(totalRow - 1, bodyEnd - totalRow + 1).count(u"<tr>"_s), 2);
    }
}

TEST(PortalPagesTest, FixturePagesAreServedAsWrittenWithTheBaseFilledIn)
{
    DemoPortal portal;
    struct Page {
        QString file;
        QString target;
    };
    const QList<Page> pages = {
        {u"pp-merged-cells/plan.html"_s,
         u"/epz/orderplan/purchase-plan/card/common-info.html?guid=5f1d2c3b-0a4e-4b6c-8d7e-9f0a1b2c3d4e&regNumber=2299000011"_s},
        {u"pp-merged-cells/print-form.html"_s,
         u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=5f1d2c3b-0a4e-4b6c-8d7e-9f0a1b2c3d4e"_s},
        {u"pp-merged-cells/customer.html"_s, u"/epz/organization/view/info.html?organizationCode=99990000011"_s},
        {u"pp-merged-cells/card.html"_s, u"/epz/organization/view/card.html?cardId=990011"_s},
        {u"pp-upper-case-markup/plan.html"_s,
         u"/epz/orderplan/purchase-plan/card/common-info.html?guid=0c9e8d7f-6a5b-4c3d-9e2f-1a0b9c8d7e6f&regNumber=2299000012"_s},
        {u"ps-multi-code/plan.html"_s, u"/epz/orderplan/pg2020/general-info.html?plan-number=202699990000021001"_s},
        {u"ps-multi-code/print-form.html"_s, u"/epz/orderplan/os/printForm/view.html?printFormId=990000021"_s},
        {u"ps-multi-code/customer.html"_s, u"/epz/organization/view/info.html?organizationCode=99990000021"_s},
        {u"ps-repeated-heading/print-form.html"_s, u"/epz/orderplan/os/printForm/view.html?printFormId=990000022"_s},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file.toStdString());
        QFile file(QStringLiteral(PH_DEMO_PORTAL_FIXTURES "/") + p.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray expected = file.readAll();
        expected.replace("{{BASE}}", portal.baseUrl().toUtf8());
        const auto r = portal.fetch(p.target);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, expected);
    }
}

TEST(PortalPagesTest, BigCustomersPlanScheduleHasThousandsOfPositionsInSeveralMegabytes)
{
    DemoPortal portal(BaseYear);
    const QStringList links = readResultPage(fetchText(portal, searchTarget(u"7536000100"_s)), portal.baseUrl()).links;
    ASSERT_EQ(links.size(), 2);
    const QString plan = fetchText(portal, links.filter(u"plan-number=2026"_s).value(0));
    const QString printFormId = markup::ExtractBetween(plan, u"?printFormId="_s, {}, u"\""_s);
    const auto form = portal.fetch(u"/epz/orderplan/os/printForm/view.html?printFormId="_s + printFormId);
    ASSERT_EQ(form.status, 200);
    EXPECT_GT(form.body.size(), 3'000'000);
    // Each position row ends with its public-discussion cell.
    EXPECT_EQ(form.body.count("<td>Нет</td>"), 7000);
}

TEST(PortalPagesTest, UnknownPhraseSaysNoResults)
{
    DemoPortal portal;
    const QString page = fetchText(portal, searchTarget(u"НЕТ ТАКОГО ЗАКАЗЧИКА"_s));
    EXPECT_TRUE(page.contains(u"Поиск не дал результатов"_s));
    EXPECT_TRUE(page.contains(u"search-results__total\">"_s));  // the count block stays; the tool ignores it then
    EXPECT_FALSE(page.contains(u"search-registry-entry-block"_s));
    EXPECT_TRUE(countText(page).isEmpty());
}

TEST(PortalPagesTest, UnknownPlansAndPagesAreNotFound)
{
    DemoPortal portal;
    for (const QString& target : {u"/epz/orderplan/pg2020/general-info.html?plan-number=1"_s,
                                  u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid="_s,
                                  u"/epz/organization/view/card.html?cardId=x"_s, u"/no/such/page.html"_s})
        EXPECT_EQ(portal.fetch(target).status, 404) << target.toStdString();
}

TEST(PortalPagesTest, SameBaseYearGivesTheSameWorld)
{
    DemoPortal first(BaseYear);
    DemoPortal second(BaseYear);
    DemoPortal later({u"--base-year"_s, u"2027"_s});
    auto allPlans = [](const DemoPortal& portal) {
        return fetchText(portal, searchTarget({})).replace(portal.baseUrl(), u"BASE"_s);
    };
    const QString a = allPlans(first);
    EXPECT_EQ(a, allPlans(second));
    EXPECT_NE(a, allPlans(later));
}
