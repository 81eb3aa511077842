// Every fault switch of the demo portal, set through the control request or
// on the command line.

#include "PortalTestHelpers.h"

#include <QElapsedTimer>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace portaltest;
using testsupport::DemoPortal;
using testsupport::FetchOptions;

namespace {

// The targets below lie under different paths, so a rule limited by path can hit one and leave
// another alone.
const QString Search = searchTarget(u"7530000048"_s);
const QString PlanPrefix = u"/epz/orderplan/pg2020/"_s;
const QString FixturePlan = u"/epz/orderplan/pg2020/general-info.html?plan-number=202699990000021001"_s;
const QString FixturePurchaseForm =
    u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=5f1d2c3b-0a4e-4b6c-8d7e-9f0a1b2c3d4e"_s;
const QString FixtureScheduleForm = u"/epz/orderplan/os/printForm/view.html?printFormId=990000021"_s;

// The limit is the client's own, in milliseconds; the other options keep their defaults.
FetchOptions withTimeout(long ms)
{
    FetchOptions o;
    o.timeoutMs = ms;
    return o;
}

}  // namespace

TEST(PortalFaultsTest, MaintenanceAnswers434ToTheSearchOnly)
{
    DemoPortal portal;
    portal.addFault(u"maintenance"_s);
    EXPECT_EQ(portal.fetch(Search).status, 434);
    // Asked twice to show that the fault stays in force instead of being spent on the first
    // request.
    EXPECT_EQ(portal.fetch(Search).status, 434);
    EXPECT_EQ(portal.fetch(FixturePlan).status, 200);

    // The start-up switch must have the same effect as the control request.
    DemoPortal fromStart({u"--maintenance"_s});
    EXPECT_EQ(fromStart.fetch(Search).status, 434);
}

TEST(PortalFaultsTest, FailAnswersTheFirstRequestsWithTheGivenStatusAndReason)
{
    DemoPortal portal;
    // The parameters form a query string, so the spaces of the reason are written as %20 and have
    // to come back as spaces.
    portal.addFault(u"fail"_s, u"path=/epz/orderplan/search/&count=2&status=503&reason=Busy%20for%20a%20while"_s);
    for (int i = 0; i < 2; ++i) {
        const auto r = portal.fetch(Search);
        EXPECT_EQ(r.status, 503);
        EXPECT_EQ(r.reason, u"Busy for a while"_s);
    }
    // Both counted failures are spent, so the search works again without a reset.
    const auto third = portal.fetch(Search);
    EXPECT_EQ(third.status, 200);
    EXPECT_EQ(third.reason, u"OK"_s);
    EXPECT_EQ(portal.fetch(FixturePlan).status, 200);
}

TEST(PortalFaultsTest, FailFromTheCommandLineDefaultsToTheStandardReason)
{
    // What follows "fail:" takes the same parameters as the control request. Without a reason, the
    // standard phrase for the status is sent.
    DemoPortal portal({u"--fault"_s, u"fail:path=/epz/orderplan/pg2020/&count=1&status=404"_s});
    const auto first = portal.fetch(FixturePlan);
    EXPECT_EQ(first.status, 404);
    EXPECT_EQ(first.reason, u"Not Found"_s);
    EXPECT_EQ(portal.fetch(FixturePlan).status, 200);
}

TEST(PortalFaultsTest, ContainsPicksOneResultPage)
{
    DemoPortal portal;
    // The value decodes to "pageNumber=3&". An unencoded & would end the parameter, and with it in
    // the text a page number such as 30 does not match.
    portal.addFault(u"fail"_s, u"contains=pageNumber%3D3%26&status=500"_s);
    EXPECT_EQ(portal.fetch(searchTarget(u"7530000048"_s, {}, 3)).status, 500);
    EXPECT_EQ(portal.fetch(searchTarget(u"7530000048"_s, {}, 2)).status, 200);
    // Without a count the rule goes on matching after another page was served.
    EXPECT_EQ(portal.fetch(searchTarget(u"7530000048"_s, {}, 3)).status, 500);
}

TEST(PortalFaultsTest, StallSendsNothingForAWhileThenAnswers)
{
    DemoPortal portal;
    // One of the two counted stalls is for the patient client, the other for the one that gives
    // up.
    portal.addFault(u"stall"_s, u"path=/epz/orderplan/pg2020/&ms=600&count=2"_s);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(portal.fetch(FixturePlan).status, 200);
    // The 50 ms below the stall allow for differences between the portal's timer and this one.
    EXPECT_GE(timer.elapsed(), 550);

    // A client that gives up earlier gets nothing at all.
    const auto impatient = portal.fetch(FixturePlan, withTimeout(150));
    EXPECT_FALSE(impatient.error.isEmpty());
    EXPECT_EQ(impatient.status, 0);
    EXPECT_TRUE(impatient.body.isEmpty());
}

TEST(PortalFaultsTest, SlowSendsTheWholeBodyInPausedChunks)
{
    DemoPortal portal;
    // The unaltered body is fetched first, as the measure for the slow one.
    const auto expected = portal.fetch(FixtureScheduleForm);
    // The reset also empties the request log, so the slow request is the only entry later.
    portal.reset();
    portal.addFault(u"slow"_s, u"path=/epz/orderplan/os/&chunk=1000&ms=40"_s);
    const auto slow = portal.fetch(FixtureScheduleForm);
    ASSERT_TRUE(slow.error.isEmpty()) << slow.error.toStdString();
    EXPECT_EQ(slow.body, expected.body);
    // The portal logs a request once its last chunk is sent, which can be
    // just after the client has read it.
    auto log = portal.requests();
    QElapsedTimer waited;
    waited.start();
    // The limit of 10 seconds makes a missing entry fail the size check below instead of hanging
    // the test.
    while (log.isEmpty() && waited.elapsed() < 10000) {
        QThread::msleep(5);
        log = portal.requests();
    }
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].faults, u"slow"_s);
    // One pause after every chunk but the last.
    const qint64 pauses = (slow.body.size() - 1) / 1000;
    // The 20 ms taken off allow for timer inaccuracy over the whole transfer.
    EXPECT_GE(log[0].doneMs - log[0].arrivalMs, pauses * 40 - 20);
}

TEST(PortalFaultsTest, RedirectChainEndsAtThePage)
{
    DemoPortal portal;
    const QByteArray page = portal.fetch(FixturePlan).body;
    portal.reset();
    // The count applies to the chain as a whole: count=1 still gives all three hops, and the
    // request that ends the chain gets the page instead of starting a new one.
    portal.addFault(u"redirect"_s, u"path=/epz/orderplan/pg2020/&hops=3&count=1"_s);
    FetchOptions follow;
    follow.followRedirects = true;
    const auto r = portal.fetch(FixturePlan, follow);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, page);
    const auto log = portal.requests();
    // Three redirects and the page itself make four requests.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].target, FixturePlan);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(log[i].status, 302);
    EXPECT_EQ(log[3].status, 200);

    const auto unfollowed = portal.fetch(FixturePlan);  // count=1: the rule is used up
    EXPECT_EQ(unfollowed.status, 200);
}

TEST(PortalFaultsTest, RedirectChainLongerThanTheClientAllowsFails)
{
    DemoPortal portal;
    // Without a path the rule applies to the plan page too. Six hops are more than the client
    // follows, so it reports an error and keeps the status of the last redirect it received.
    portal.addFault(u"redirect"_s, u"hops=6"_s);
    FetchOptions follow;
    follow.followRedirects = true;
    const auto r = portal.fetch(FixturePlan, follow);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.status, 302);
}

TEST(PortalFaultsTest, RedirectWithoutLocationOrToAnotherAddress)
{
    DemoPortal portal;
    // Two rules for the same path, each good for one request, are used in the order they were
    // added: the first request gets the 301 without a Location, the second the 302 to another
    // address.
    portal.addFault(u"redirect"_s, u"path=/epz/orderplan/pg2020/&to=none&status=301&count=1"_s);
    portal.addFault(u"redirect"_s, u"path=/epz/orderplan/pg2020/&to=http://127.0.0.1:9/x&count=1"_s);
    FetchOptions follow;
    follow.followRedirects = true;
    // Even a client that follows redirects has nowhere to go without a Location, so the 301 is its
    // final answer and no error.
    const auto bare = portal.fetch(FixturePlan, follow);
    EXPECT_EQ(bare.status, 301);
    EXPECT_TRUE(bare.error.isEmpty()) << bare.error.toStdString();
    // Redirects are not followed here, so the other address is never contacted.
    const auto elsewhere = portal.fetch(FixturePlan);
    EXPECT_EQ(elsewhere.status, 302);
    const auto log = portal.requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].status, 301);
    EXPECT_EQ(log[1].status, 302);
}

TEST(PortalFaultsTest, CutClosesTheConnectionInTheMiddleOfTheBody)
{
    DemoPortal portal;
    portal.addFault(u"cut"_s, u"path=/epz/orderplan/os/&after=700"_s);
    const auto r = portal.fetch(FixtureScheduleForm);
    // The status line arrived before the cut, so the status is 200, while the incomplete body is
    // reported as an error. The 700 bytes received are still handed over.
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), 700);
    EXPECT_TRUE(r.body.startsWith("<!DOCTYPE html>"));
}

TEST(PortalFaultsTest, BadUtf8PutsMalformedSequencesIntoThePage)
{
    DemoPortal portal;
    portal.addFault(u"bad-utf8"_s, u"path=/epz/orderplan/pg2020/"_s);
    const auto r = portal.fetch(FixturePlan);
    ASSERT_EQ(r.status, 200);
    // A decoder object is used because it remembers malformed input; QString::fromUtf8 would
    // replace it without telling.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Storing the result in a QString is what runs the decoding, so hasError() may only be asked
    // after this line.
    const QString text = decoder(r.body);
    EXPECT_TRUE(decoder.hasError());
    EXPECT_TRUE(text.contains(QChar(QChar::ReplacementCharacter)));
    // The markers are still there.
    EXPECT_EQ(labelled(text, u"Статус</span>"_s, {}, u"</span>"_s), u"Размещен"_s);
}

// One page and the texts that must vanish from it. The strings are UTF-8, and target is already
// percent-encoded.
struct MarkerCase {
    const char* name;
    const char* target;
    std::vector<const char*> markers;

    friend void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }
};

class PortalNoMarkersTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(PortalNoMarkersTest, EveryMarkerOfThePageIsGone)
{
    const MarkerCase& c = GetParam();
    DemoPortal portal;
    const QString target = QString::fromUtf8(c.target);
    // The normal page is fetched before the fault is set. Finding each marker there proves that
    // its absence later is due to the fault and not to a misspelt marker.
    const QString normal = fetchText(portal, target);
    // Without a path the fault covers every kind of page in the table.
    portal.addFault(u"no-markers"_s);
    const QString altered = fetchText(portal, target);
    for (const char* marker : c.markers) {
        const QString m = QString::fromUtf8(marker);
        EXPECT_TRUE(normal.contains(m)) << marker;
        EXPECT_FALSE(altered.contains(m)) << marker;
    }
}

// Each case is a different kind of page, because each has markers of its own. The encoded search
// string of the first one is ФИКСТУРЫ.
INSTANTIATE_TEST_SUITE_P(
    Pages, PortalNoMarkersTest,
    testing::Values(
        MarkerCase{"Search",
                   "/epz/orderplan/search/"
                   "results.html?searchString=%D0%A4%D0%98%D0%9A%D0%A1%D0%A2%D0%A3%D0%A0%D0%AB&fz44=on&fz223=on",
                   {"search-results__total\">", "<div class=\"search-registry-entry-block",
                    "registry-entry__header-mid__number", "page__link_active"}},
        MarkerCase{
            "PurchasePlan",
            "/epz/orderplan/purchase-plan/card/"
            "common-info.html?guid=5f1d2c3b-0a4e-4b6c-8d7e-9f0a1b2c3d4e&regNumber=2299000011",
            {"Период планирования</div>", "Статус размещения</div>", "Наименование организации</div>", ">Заказчик<"}},
        MarkerCase{"PurchasePrintForm",
                   "/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=5f1d2c3b-0a4e-4b6c-8d7e-9f0a1b2c3d4e",
                   {"</table><br><br>", ">Участие субъектов малого и среднего предпринимательства в закупках<"}},
        MarkerCase{"PlanSchedule",
                   "/epz/orderplan/pg2020/general-info.html?plan-number=202699990000021001",
                   {"?printFormId=", "Сведения о плане-графике</h2>", "Финансовый год планирования</span>",
                    "Статус</span>", "Наименование Заказчика</span>", ">Наименование Заказчика<"}},
        MarkerCase{"PlanSchedulePrintForm",
                   "/epz/orderplan/os/printForm/view.html?printFormId=990000021",
                   {"</table><br>", ">Всего для осуществления закупок"}},
        MarkerCase{"Customer",
                   "/epz/organization/view/info.html?organizationCode=99990000021",
                   {"УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ"}},
        MarkerCase{"Card",
                   "/epz/organization/view/card.html?cardId=990021",
                   {"ИНН</div>", "Контактное лицо</span>", "Телефон</span>", "адрес электронной почты</span>"}}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST(PortalFaultsTest, NoMarkersOnAnEmptyResultLeavesNeitherCountNorNoResultsText)
{
    DemoPortal portal;
    portal.addFault(u"no-markers"_s, u"path=/epz/orderplan/search/"_s);
    // The phrase matches no plan, so the page would normally say so. With the count and that text
    // both gone, a reader cannot tell an empty result from a page it does not understand.
    const QString page = fetchText(portal, searchTarget(u"НЕТ ТАКОГО"_s));
    EXPECT_FALSE(page.contains(u"search-results__total\">"_s));
    EXPECT_FALSE(page.contains(u"Поиск не дал результатов"_s));
}

TEST(PortalFaultsTest, OpenRowLeavesTheLastSmallBusinessRowUnclosed)
{
    DemoPortal portal;
    portal.addFault(u"open-tr"_s, u"path=/epz/orderplan/purchase-plan/printForm/"_s);
    const QString form = fetchText(portal, FixturePurchaseForm);
    // The search starts at the heading of the small-business part, so that its table is examined
    // and not an earlier one in the form.
    const QString table = markup::ExtractBetween(
        form, u">Участие субъектов малого и среднего предпринимательства в закупках<"_s, u"<table"_s, u"</table>"_s);
    const qsizetype lastRow = table.lastIndexOf(u"<tr>"_s);
    // Without this check a table that has no rows would give -1 as the position for mid() below.
    ASSERT_GE(lastRow, 0);
    EXPECT_FALSE(table.mid(lastRow).contains(u"</tr>"_s));
    // The positions table loses a "</tr>" too.
    const QString positions = markup::ExtractBetween(form, u"</table><br><br>"_s, {}, u"</table>"_s);
    // An intact table has as many row ends as row starts, so fewer ends show that one was dropped.
    EXPECT_LT(positions.count(u"</tr>"_s), positions.count(u"<tr>"_s));
}

TEST(PortalFaultsTest, HugeColspanLandsInThePositionsTable)
{
    DemoPortal portal;
    portal.addFault(u"huge-colspan"_s, u"path=/epz/orderplan/os/"_s);
    const QString form = fetchText(portal, FixtureScheduleForm);
    const QString table = markup::ExtractBetween(form, u"</table><br>"_s, u"</table><br>"_s, u"</table>"_s);
    // 2147483647 is the largest signed 32-bit integer, so adding even one more column to it
    // overflows an int.
    EXPECT_TRUE(table.contains(u"colspan=\"2147483647\""_s));
    // Counted over the whole form, to show that a single cell was altered.
    EXPECT_EQ(form.count(u"2147483647"_s), 1);
}

TEST(PortalFaultsTest, HideEntryHidesTheLastEntryBlockOfAResultPage)
{
    DemoPortal portal;
    const QString marker = u"<div class=\"search-registry-entry-block"_s;
    const QString plain = fetchText(portal, Search);
    portal.addFault(u"hide-entry"_s, u"path=/epz/orderplan/search/"_s);
    const QString hidden = fetchText(portal, Search);
    // At least two entries are needed, so that one with the normal marker remains for
    // lastIndexOf() below.
    ASSERT_GE(plain.count(marker), 2);
    // The hidden block opens with another class, so the normal marker occurs exactly once less.
    EXPECT_EQ(hidden.count(marker), plain.count(marker) - 1);
    EXPECT_EQ(hidden.count(u"search-registry-entry-hidden"_s), 1);
    // The last block is the hidden one, and the count still counts it.
    EXPECT_GT(hidden.indexOf(u"search-registry-entry-hidden"_s), hidden.lastIndexOf(marker));
    // The stated total must stay the same, which leaves the page with fewer visible entries than
    // it announces.
    EXPECT_EQ(markup::ExtractBetween(hidden, u"search-results__total\">"_s, {}, u"<"_s),
              markup::ExtractBetween(plain, u"search-results__total\">"_s, {}, u"<"_s));
}

TEST(PortalFaultsTest, ClientCertificateRequiredRejectsAClientWithoutOne)
{
    DemoPortal portal;
    EXPECT_EQ(portal.fetch(Search).status, 200);
    portal.addFault(u"client-cert"_s);
    // The client is turned away before any HTTP answer, so there is an error and the status stays
    // 0, not a 4xx status.
    const auto without = portal.fetch(Search);
    EXPECT_FALSE(without.error.isEmpty());
    EXPECT_EQ(without.status, 0);
    FetchOptions cert;
    cert.clientCertificate = true;
    EXPECT_EQ(portal.fetch(Search, cert).status, 200);
    // The reset lifts the requirement, and a client without a certificate is served again.
    portal.reset();
    EXPECT_EQ(portal.fetch(Search).status, 200);

    DemoPortal fromStart({u"--require-client-cert"_s});
    EXPECT_FALSE(fromStart.fetch(Search).error.isEmpty());
    EXPECT_EQ(fromStart.fetch(Search, cert).status, 200);
}

TEST(PortalFaultsTest, ResetRestoresTheStartUpFaultsAndPageSize)
{
    DemoPortal portal({u"--fault"_s, u"fail:path=/epz/orderplan/pg2020/&status=500"_s, u"--page-size"_s, u"3"_s});
    // A fault and a page size set at run time are laid over the start-up ones, so that the reset
    // has something to undo.
    portal.addFault(u"maintenance"_s);
    portal.control(u"page-size=1"_s);
    // Shows that the added fault was really in force before the reset.
    EXPECT_EQ(portal.fetch(Search).status, 434);
    portal.reset();
    // The fault given at the start is back in force, so a reset does not mean a portal without
    // faults.
    EXPECT_EQ(portal.fetch(FixturePlan).status, 500);
    const QString page = fetchText(portal, Search);
    // Three links mean the page size is back at its start-up value and not at the 1 set by the
    // control request. That the search gives a page at all shows that the maintenance is over.
    EXPECT_EQ(readResultPage(page, portal.baseUrl()).links.size(), 3);
    // Unlike a reset, this removes the start-up fault as well.
    portal.control(u"action=clear-faults"_s);
    EXPECT_EQ(portal.fetch(FixturePlan).status, 200);
}

TEST(PortalFaultsTest, MalformedControlRequestsAreRefused)
{
    DemoPortal portal;
    // Among the refused queries are an unknown fault, a status that is no number, an unknown
    // parameter, an unknown action and an empty page size. The encoded %0D%0A is a line break,
    // which inside a reason would end the HTTP status line early.
    for (const QString& query :
         {u"fault=nonsense"_s, u"fault=fail&status=x"_s, u"fault=stall&seconds=-1"_s, u"fault=fail&colour=red"_s,
          u"fault=fail&reason=a%0D%0Ab"_s, u"action=explode"_s, u"page-size=0"_s})
        EXPECT_THROW(portal.control(query), std::runtime_error) << query.toStdString();
    // None of the refused requests may leave a fault behind, so the search still works.
    EXPECT_EQ(portal.fetch(Search).status, 200);
}

TEST(PortalFaultsTest, MalformedFaultOnTheCommandLineStopsTheStart)
{
    // The constructor starts the portal, so a start that is refused surfaces as its exception. The
    // first case has a known fault with a bad value, the second a switch the portal does not know.
    EXPECT_THROW(DemoPortal({u"--fault"_s, u"fail:status=abc"_s}), std::runtime_error);
    EXPECT_THROW(DemoPortal({u"--no-such-switch"_s}), std::runtime_error);
}
