// Whole runs against the demo portal: paging and repeats, the portal's answers
// and faults, pacing, pause and stop, the proxy, TLS and the connection.
#include "tests/support/LoopbackServer.h"
#include "tests/support/PortalFixtures.h"
#include "tests/support/RunHarness.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TinyProxy.h"

#include "harvest/seam/RetryLoop.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/QStringPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace Qt::StringLiterals;
using testsupport::PortalRequest;

namespace {

// Compared with the start of a request's target, so a search page is counted whatever its query,
// and plan pages, whose paths differ after /epz/orderplan/, are not.
const QString kSearchPath = u"/epz/orderplan/search/results.html"_s;

// The plan walk's calls, "P " or "S " followed by the link.
class WalkRecorder {
public:
    // The returned handler keeps a pointer to this recorder, so the recorder must outlive the run
    // that calls it. In the fixture it does: the recorder is a member, and a run is a local of the
    // test or of runToEnd.
    harvest::TScraper::PlanHandler purchasePlan()
    {
        return [this](harvest::RunContext&, const QString& link, const QString&) { record(u"P "_s + link); };
    }
    harvest::TScraper::PlanHandler planSchedule()
    {
        return [this](harvest::RunContext&, const QString& link, const QString&) { record(u"S "_s + link); };
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(const QString& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }
    // Handlers append while a run is going, and a test may read calls() from its own thread, so
    // both sides take the lock. It is mutable so that the const reader can take it too.
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// A plan handler that fetches the plan's page as an extraction's first request block does.
harvest::TScraper::PlanHandler fetchingHandler()
{
    // Each plan walked adds a request to the portal's list. That is where sums such as 3 + 3 in
    // the tests below come from: three result pages and three plan pages.
    return [](harvest::RunContext& run, const QString& link, const QString& keyPhrase) {
        harvest::RetryLoop(run, keyPhrase, [&] { run.PacedFetch(link, u"Загружаем "_s); });
    };
}

// Keeps the order of the portal's list and counts a repeated attempt as a request of its own, so
// with two pages answered before it, index 2 is the first attempt at page 3.
QList<PortalRequest> searchRequests(const QList<PortalRequest>& all)
{
    QList<PortalRequest> out;
    for (const PortalRequest& r : all)
        if (r.target.startsWith(kSearchPath))
            out.append(r);
    return out;
}

// The log without the lines whose text varies with the machine: the client
// certificate line, the request lines, the table's file name, the report
// file's and the log file's.
QStringList steadyLines(const QStringList& log)
{
    QStringList out;
    for (const QString& line : log) {
        // The request lines are matched from their start and with a capital letter, so a line such
        // as "zzdup: загружаем страницу 2" is kept. The certificate word is matched anywhere in a
        // line, so a test that is about certificate lines has to look at the unfiltered log
        // instead.
        if (line.contains(u"сертификат"_s) || line.startsWith(u"Загружаем"_s) ||
            line.startsWith(u"Данные будут записываться в файл "_s) ||
            line.startsWith(u"Отчет о сборе записан в report-"_s) ||
            line.startsWith(u"Работа завершена, лог записан в "_s))
            continue;
        out.append(line);
    }
    return out;
}

// Polls every 10 ms. The condition is tried before the clock is read, so one that already holds
// returns true at once, and one that never holds gives false after the time-out instead of hanging
// the test.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Fixture for a whole run against a portal of its own. The order of calls matters: fixtures are
// added first, because startPortal reads their switches once, then startPortal is called, and only
// then are faults, settings and controls set, because faults need the portal and startPortal
// overwrites the settings and both years.
class PortalRunTest : public testing::Test {
protected:
    void startPortal(const QStringList& switches = {})
    {
        portal = std::make_unique<testsupport::DemoPortal>(fixtures.switches() + switches);
        // Replaces the whole settings object, so a value that a test puts into h.settings before
        // startPortal is lost.
        h.settings = testsupport::portalRunSettings(*portal, h.folder());
        h.settings.makeWorkbook = false;
        // Years 0: the portal applies no year bound.
        h.controls.yearFrom = 0;
        h.controls.yearTo = 0;
    }

    std::unique_ptr<harvest::TScraper> makeRun(harvest::TScraper::PlanHandler purchase = {},
                                               harvest::TScraper::PlanHandler schedule = {})
    {
        std::unique_ptr<harvest::TScraper> run = h.makeRun();
        // An empty handler falls back to the recorder. A test that passes its own handler
        // therefore finds no call of that plan kind in walk.calls().
        run->setPlanHandlers(purchase ? purchase : walk.purchasePlan(), schedule ? schedule : walk.planSchedule());
        return run;
    }

    RunOutcome runToEnd(harvest::TScraper::PlanHandler purchase = {}, harvest::TScraper::PlanHandler schedule = {})
    {
        // The plain path for tests that do nothing while the run is going. The pause and stop
        // tests make the same three steps themselves, so that they can act between start and
        // finish.
        std::unique_ptr<harvest::TScraper> run = makeRun(std::move(purchase), std::move(schedule));
        run->start();
        return h.finish(*run);
    }

    bool logHas(const QString& message) const
    {
        // Reads the front end's lines as they stand now, so it can be asked before the run has
        // ended. The whole message must be equal; a part of it is not enough.
        for (const QString& line : h.frontEnd.logLines())
            if (testsupport::messageOf(line) == message)
                return true;
        return false;
    }

    QString base() const { return portal->baseUrl(); }

    // Members are destroyed in reverse order, so the harness goes before the portal it talks to,
    // and the portal goes before the fixtures it was started from.
    PortalFixtures fixtures;
    std::unique_ptr<testsupport::DemoPortal> portal;
    RunHarness h;
    WalkRecorder walk;
};

// ---- The registry search ------------------------------------------------------

TEST_F(PortalRunTest, WalksThreePagesAndCollectsEachPlanOnce)
{
    fixtures.addDuplicatesOverThreePages();
    // Five records at two per page make pages of 2, 2 and 1. Page 1 gives two new plans, page 2
    // repeats both of them, and page 3 adds the third, so the running total in the log reads 2, 2,
    // 3.
    startPortal({u"--page-size"_s, u"2"_s});
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    const QString g1 = PortalFixtures::purchasePlanLink(base(), u"G1"_s, u"R1"_s);
    const QString pn2 = PortalFixtures::planScheduleLink(base(), u"PN2"_s);
    const QString g5 = PortalFixtures::purchasePlanLink(base(), u"G5"_s, u"R5"_s);
    // The walk keeps the order in which the search found the plans, with the two kinds mixed, and
    // a repeat does not move a plan from its first place.
    EXPECT_EQ(walk.calls(), (QStringList{u"P "_s + g1, u"S "_s + pn2, u"P "_s + g5}));
    // The whole log is compared, so an added, missing or moved line fails the test. The first
    // repeat is the G1 link in capitals: it counts as the same plan, so links are compared without
    // regard to case.
    const QStringList expected = {
        u"Начинаем работу."_s,
        u"Запускаем выгрузку данных по списку ключевых фраз"_s,
        u"\r\nДелаем поиск по ключевой фразе <zzdup>"_s,
        u"zzdup: нашлось 5 записей"_s,
        u"На данный момент найдено планов: 2"_s,
        u"zzdup: загружаем страницу 2"_s,
        u"Повтор плана "_s + base() + u"/EPZ/ORDERPLAN/PURCHASE-PLAN/CARD/COMMON-INFO.HTML?GUID=G1&REGNUMBER=R1"_s,
        u"Повтор плана "_s + pn2,
        u"На данный момент найдено планов: 2"_s,
        u"zzdup: загружаем страницу 3"_s,
        u"На данный момент найдено планов: 3"_s,
        u"Поиск по ключевой фразе <zzdup> завершен, найдено 3 уникальных планов."_s,
        u"Начинаем обходить список планов"_s,
        u"Обход планов по ключевой фразе <zzdup> завершён."_s,
        u"Сбор данных завершен"_s,
        // The summary: five records reported and listed, three plans collected;
        // the recording handlers write no line.
        u"Итог по ключевой фразе <zzdup>: поиск сообщил записей: 5, собрано планов: 3, планов со строками: 0, "
        u"строк позиций: 0"_s,
        u"Проверка сбора: предупреждений нет"_s,
    };
    EXPECT_EQ(steadyLines(out.log), expected);

    const QList<PortalRequest> searches = searchRequests(portal->requests());
    ASSERT_EQ(searches.size(), 3);
    EXPECT_TRUE(searches[0].target.contains(u"pageNumber=1&"_s));
    EXPECT_TRUE(searches[1].target.contains(u"pageNumber=2&"_s));
    EXPECT_TRUE(searches[2].target.contains(u"pageNumber=3&"_s));
    // Parameters without a value are sent as well, and the request for a later page carries them
    // just as the first one would.
    EXPECT_TRUE(searches[2].target.endsWith(u"&savedUrl=&selectedOrderPlanName=&savedSearchSettingsIdHidden="_s));
    // The bar: one step for the key phrase, then the walk's maximum, then the reset.
    EXPECT_EQ(h.frontEnd.progressReports().back(), std::make_pair(0, 3));
}

TEST_F(PortalRunTest, NoResultsAndAnUnexpectedPageGiveTheirLinesAndNoPlans)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    // The fault is bound to one search string, so the other key phrase still gets the portal's
    // normal empty answer and both outcomes appear in one run.
    portal->addFault(u"no-markers"_s, u"contains=searchString=zzdup&"_s);
    h.controls.keyLines = {u"zznothing"_s, u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_TRUE(walk.calls().isEmpty());
    const QStringList log = steadyLines(out.log);
    EXPECT_TRUE(log.contains(u"zznothing: Поиск не дал результатов"_s));
    EXPECT_TRUE(log.contains(u"zzdup: не найден нужный ответ сайта!"_s));
    EXPECT_TRUE(log.contains(u"Поиск по ключевой фразе <zznothing> завершен, найдено 0 уникальных планов."_s));
    EXPECT_TRUE(log.contains(u"Поиск по ключевой фразе <zzdup> завершен, найдено 0 уникальных планов."_s));
    EXPECT_FALSE(log.contains(u"Начинаем обходить список планов"_s));
    // Two key phrases, two requests: a page that was answered but holds no usable result is not
    // asked for again, unlike a request that failed.
    EXPECT_EQ(searchRequests(portal->requests()).size(), 2);
}

TEST_F(PortalRunTest, MaintenanceEndsTheWholeRunWithoutExportOrReset)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--maintenance"_s});
    h.controls.keyLines = {u"zzdup"_s, u"zzother"_s};
    // Switched back on after startPortal turned it off. Without this the check below for no
    // workbook would pass whatever the run did.
    h.settings.makeWorkbook = true;
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Maintenance);
    EXPECT_EQ(out.result, u"ERROR На сайте проводятся работы, повторите сбор позже."_s);
    const QStringList log = steadyLines(out.log);
    EXPECT_EQ(log.last(), u"Ошибка: ERROR На сайте проводятся работы, повторите сбор позже."_s);
    EXPECT_FALSE(log.contains(u"Сбор данных завершен"_s));
    // The second key phrase is not searched: the first maintenance answer ends the run and is not
    // retried.
    EXPECT_EQ(searchRequests(portal->requests()).size(), 1);
    // No reset of the bar: the last report is the first key phrase's step.
    EXPECT_EQ(h.frontEnd.progressReports().back(), std::make_pair(1, 2));
    EXPECT_TRUE(out.inputsEnabled);
    EXPECT_EQ(h.logFiles().size(), 1);
    EXPECT_EQ(QDir(h.folder()).entryList({u"*.xlsx"_s}, QDir::Files).size(), 0);
}

// One passing fault on a key phrase's first page costs a pause, not the key phrase.
TEST_F(PortalRunTest, FailedFirstPageIsRequestedAgainAfterThePause)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    // With count=1 the fault is used up by the first request, so the second attempt gets the real
    // page. The reason text, decoded, is what the error line in the log ends with.
    portal->addFault(u"fail"_s, u"path=/epz/orderplan/search/&count=1&status=503&reason=Service%20Unavailable"_s);
    h.settings.retryPauseMs = 300;
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    const QStringList log = steadyLines(out.log);
    EXPECT_EQ(log.count(u"Ошибка: ERROR zzdup: Service Unavailable"_s), 1);
    EXPECT_TRUE(log.contains(u"Поиск по ключевой фразе <zzdup> завершен, найдено 3 уникальных планов."_s))
        << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(walk.calls().size(), 3);
    const QList<PortalRequest> searches = searchRequests(portal->requests());
    // Without a page size switch the five records fit on one page, so both requests are for page
    // 1: the failed one and its repeat, which must be the same target to the letter.
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches[0].status, 503);
    EXPECT_EQ(searches[1].target, searches[0].target);
    EXPECT_EQ(searches[1].status, 200);
}

TEST_F(PortalRunTest, FailedThirdPageIsRequestedAgainAfterThePause)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--page-size"_s, u"2"_s});
    portal->addFault(u"fail"_s, u"contains=pageNumber=3&&count=2&status=500&reason=Internal%20Server%20Error"_s);
    // The gap checked below is 295 ms, 5 ms less than this, to leave room for rounding and for two
    // clocks that do not tick together.
    h.settings.retryPauseMs = 300;
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(steadyLines(out.log).count(u"Ошибка: ERROR zzdup: Internal Server Error"_s), 2);
    EXPECT_EQ(walk.calls().size(), 3);
    const QList<PortalRequest> searches = searchRequests(portal->requests());
    // Pages 1 and 2 take one request each and page 3 takes three, two failed and one answered,
    // which makes 2 + 3 = 5. Index 2 is thus the first attempt at page 3, and the loops below
    // start from it.
    ASSERT_EQ(searches.size(), 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(searches[i].target, searches[2].target);
    EXPECT_EQ(searches[2].status, 500);
    EXPECT_EQ(searches[4].status, 200);
    // At least the pause between an answer and the next attempt.
    for (int i = 3; i < 5; ++i)
        EXPECT_GE(searches[i].arrivalMs - searches[i - 1].doneMs, 295) << i;
}

TEST_F(PortalRunTest, LaterPageThatKeepsFailingIsGivenUpAfterElevenAttempts)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--page-size"_s, u"2"_s});
    // No count here, so the fault never wears off and only the limit on attempts can end the
    // requests for page 3.
    portal->addFault(u"fail"_s, u"contains=pageNumber=3&&status=502&reason=Bad%20Gateway"_s);
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    const QStringList log = steadyLines(out.log);
    EXPECT_EQ(log.count(u"Ошибка: ERROR zzdup: Bad Gateway"_s), 11);
    const qsizetype givenUp =
        log.indexOf(u"zzdup: страница 3 не загрузилась за 11 попыток, поиск по ключевой фразе прекращен"_s);
    ASSERT_GE(givenUp, 0) << log.join(u"\n"_s).toStdString();
    // The search closes with its usual line right after giving up. The count is 2 because page 2
    // held only repeats and the new plan of page 3 was never seen.
    EXPECT_EQ(log.at(givenUp + 1), u"Поиск по ключевой фразе <zzdup> завершен, найдено 2 уникальных планов."_s);
    // The plan walk follows with what was collected.
    EXPECT_EQ(walk.calls().size(), 2);
    const QList<PortalRequest> searches = searchRequests(portal->requests());
    // Pages 1 and 2 answer at the first attempt, then page 3 is asked for 11 times: 13 requests.
    EXPECT_EQ(searches.size(), 2 + 11);
}

TEST_F(PortalRunTest, PaginatorPointingBackEndsTheKeyPhrase)
{
    // The last entry of page 2 carries a paginator of its own that goes back to page 1.
    const QString loop =
        u"<ul class=\"pages\"><li class=\"page\"><a class=\"page__link page__link_active\">2</a></li>"
        u"<li class=\"page\"><a onclick=\"goToPage(1); return false;\">1</a></li></ul>"
        u"<img src=\"/epz/static/img/icons/arrow-prime.svg\" alt=\"\">"_s;
    // The modified dates fall from l1 to l3, which puts l3 last. At two records per page it is
    // then alone on page 2, and its block brings the false paginator there.
    fixtures.add(u"l1"_s, {u"kind = purchase-plan"_s, u"key = zzloop"_s, u"guid = L1"_s, u"reg-number = 1"_s,
                           u"year = base"_s, u"modified = 03.12.2024"_s});
    fixtures.add(u"l2"_s, {u"kind = purchase-plan"_s, u"key = zzloop"_s, u"guid = L2"_s, u"reg-number = 2"_s,
                           u"year = base"_s, u"modified = 02.12.2024"_s});
    fixtures.add(u"l3"_s,
                 {u"kind = purchase-plan"_s, u"key = zzloop"_s, u"guid = L3"_s, u"reg-number = 3"_s, u"year = base"_s,
                  u"modified = 01.12.2024"_s},
                 PortalFixtures::entryBlock(
                     u"/epz/orderplan/purchase-plan/card/common-info.html?guid=L3&amp;regNumber=3"_s, loop));
    startPortal({u"--page-size"_s, u"2"_s});
    h.controls.keyLines = {u"zzloop"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    const QStringList log = steadyLines(out.log);
    EXPECT_TRUE(log.contains(u"zzloop: страница 1 уже загружалась, поиск по ключевой фразе прекращен"_s))
        << log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(log.contains(u"Поиск по ключевой фразе <zzloop> завершен, найдено 3 уникальных планов."_s));
    // Page 1 is recognised as loaded before it is requested again, so there is no third request.
    // The plan on page 2 is still collected, which is why three plans are walked.
    EXPECT_EQ(searchRequests(portal->requests()).size(), 2);
    EXPECT_EQ(walk.calls().size(), 3);
}

// ---- Request blocks and pacing ------------------------------------------------

TEST_F(PortalRunTest, RetryLoopGivesUpAfterElevenAttemptsAndTheRunGoesOn)
{
    fixtures.add(u"one"_s,
                 {u"kind = purchase-plan"_s, u"key = zzone"_s, u"guid = ONE"_s, u"reg-number = 1"_s, u"year = base"_s});
    startPortal();
    portal->addFault(u"fail"_s, u"path=/epz/orderplan/purchase-plan/card/&status=500&reason=Boom"_s);
    h.settings.retryPauseMs = 100;
    h.controls.keyLines = {u"zzone"_s};
    // The handler changes these two locals through references. That works because runToEnd returns
    // only after the run has finished, so the locals outlive every call.
    int attempts = 0;
    bool returned = false;
    const RunOutcome out = runToEnd([&](harvest::RunContext& run, const QString& link, const QString& key) {
        harvest::RetryLoop(run, key, [&] {
            // Counted before the request, so an attempt that throws is counted too. A count placed
            // after PacedFetch would stay at zero here.
            ++attempts;
            run.PacedFetch(link, u"Загружаем "_s);
        });
        returned = true;
    });

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(attempts, 11);
    // RetryLoop comes back normally after the last failure instead of throwing. The extraction
    // code after it therefore still runs, although its page never loaded.
    EXPECT_TRUE(returned);
    const QStringList log = steadyLines(out.log);
    EXPECT_EQ(log.count(u"Ошибка: ERROR zzone: Boom"_s), 11);
    // The run completed; its summary follows.
    const qsizetype completed = log.indexOf(u"Сбор данных завершен"_s);
    ASSERT_GE(completed, 0);
    // value() gives an empty string when there is no next line, so a log that ends too early fails
    // this check and prints the log instead of stopping the program.
    EXPECT_TRUE(log.value(completed + 1).startsWith(u"Итог по ключевой фразе <zzone>"_s))
        << log.join(u"\n"_s).toStdString();
    QList<PortalRequest> plans;
    for (const PortalRequest& r : portal->requests())
        if (r.target.startsWith(u"/epz/orderplan/purchase-plan/card/"_s))
            plans.append(r);
    ASSERT_EQ(plans.size(), 11);
    for (int i = 1; i < plans.size(); ++i)
        EXPECT_GE(plans[i].arrivalMs - plans[i - 1].doneMs, 95) << i;
}

TEST_F(PortalRunTest, PacedRequestsKeepTheIntervalFromTheEndOfThePrevious)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--page-size"_s, u"2"_s});
    h.controls.keyLines = {u"zzdup"_s};
    h.controls.intervalSeconds = 1;
    const RunOutcome out = runToEnd(fetchingHandler(), fetchingHandler());

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    const QList<PortalRequest> requests = portal->requests();
    ASSERT_EQ(requests.size(), 3 + 3);
    for (int i = 1; i < requests.size(); ++i) {
        // Measured from the end of the previous answer, not from its start, so a slow answer does
        // not eat into the pause. With an interval of 1 s, an answer that takes 0.4 s puts the
        // next request about 1.4 s after the arrival of the previous one.
        const qint64 gap = requests[i].arrivalMs - requests[i - 1].doneMs;
        // The tick is read in whole milliseconds on both sides of the wait.
        EXPECT_GE(gap, 995) << i;
        // The upper bound is loose on purpose for slow machines; it only catches a wait of quite
        // another length.
        EXPECT_LT(gap, 10000) << i;
    }
}

TEST_F(PortalRunTest, FirstRequestOfARunIsNotDelayed)
{
    startPortal();
    h.controls.keyLines = {u"zznothing"_s};
    // Had the first request waited out the interval, the run would take at least 60 s, so the 30 s
    // limit below tells the two cases apart even on a slow machine.
    h.controls.intervalSeconds = 60;
    QElapsedTimer timer;
    timer.start();
    const RunOutcome out = runToEnd();
    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_LT(timer.elapsed(), 30000);
}

// ---- Pause and stop -----------------------------------------------------------

TEST_F(PortalRunTest, HeldRunSendsNothingUntilReleased)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--page-size"_s, u"2"_s});
    h.controls.keyLines = {u"zzdup"_s};
    h.controls.intervalSeconds = 3;
    std::unique_ptr<harvest::TScraper> run = makeRun();
    run->start();
    // Held during the pacing wait before page 2, and kept held past its end.
    ASSERT_TRUE(waitFor([&] { return logHas(u"zzdup: загружаем страницу 2"_s); }));
    run->hold();
    EXPECT_TRUE(run->isHeld());
    // Four seconds outlast the three-second interval, so without the hold page 2 would have been
    // requested by now. The single search counted next is page 1.
    QThread::msleep(4000);
    EXPECT_EQ(searchRequests(portal->requests()).size(), 1);
    // A zero time-out only asks whether the run has ended. It must not have: a held run waits, it
    // does not finish.
    EXPECT_FALSE(run->waitForEnd(std::chrono::milliseconds(0)));
    run->release();
    EXPECT_FALSE(run->isHeld());
    const RunOutcome out = h.finish(*run);
    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(searchRequests(portal->requests()).size(), 3);
}

// A stop can arrive during the plain pacing wait or while the run is also held. Both must end the
// same way, so one test body serves the two cases.
struct StopCase {
    const char* name;
    bool holdFirst;
};

class StopInAWaitTest : public PortalRunTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopInAWaitTest, EndsPromptlyThroughTheCleanup)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--page-size"_s, u"2"_s});
    h.controls.keyLines = {u"zzdup"_s};
    // Long enough that the run is surely still waiting before page 2 when the stop comes, and that
    // a stop which let the wait run out would break the time limit below.
    h.controls.intervalSeconds = 60;
    std::unique_ptr<harvest::TScraper> run = makeRun();
    run->start();
    ASSERT_TRUE(waitFor([&] { return logHas(u"zzdup: загружаем страницу 2"_s); }));
    if (GetParam().holdFirst) {
        run->hold();
        // Gives the run time to notice the hold, so that the stop reaches a run that is really
        // held. The timer starts after this, and these 300 ms are not measured.
        QThread::msleep(300);
    }
    QElapsedTimer timer;
    timer.start();
    run->setTerminated();
    ASSERT_TRUE(run->waitForEnd(std::chrono::seconds(30)));
    // About 100 ms; generous for slow sanitizer builds, far below the 60 s wait.
    EXPECT_LT(timer.elapsed(), 5000);
    const RunOutcome out = h.finish(*run);

    EXPECT_EQ(out.end, harvest::TScraper::End::Stopped);
    EXPECT_FALSE(steadyLines(out.log).contains(u"Сбор данных завершен"_s));
    EXPECT_TRUE(out.log.last().startsWith(u"Работа завершена, лог записан в "_s));
    EXPECT_TRUE(out.inputsEnabled);
    EXPECT_EQ(h.logFiles().size(), 1);
    // The table file is there after a stop too, although no plan was walked. The two plans of page
    // 1 were already collected, but the stop comes before the walk.
    EXPECT_EQ(QDir(h.folder()).entryList({u"data*.csv"_s}, QDir::Files).size(), 1);
    EXPECT_EQ(searchRequests(portal->requests()).size(), 1);
    EXPECT_TRUE(walk.calls().isEmpty());
}

// The name of each case becomes the last part of the test's name, so it must be unique within the
// suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StopInAWaitTest, testing::Values(StopCase{"Running", false}, StopCase{"Held", true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A stop cuts the request in flight short: the run ends at once, without the
// answer it would not have used.
TEST_F(PortalRunTest, StopCutsARequestInFlightShort)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    portal->addFault(u"stall"_s, u"path=/epz/orderplan/search/&count=1&seconds=60"_s);
    // Twice the length of the stall, so the inactivity limit cannot be what ends the request; only
    // the stop can end it early.
    h.settings.inactivityTimeoutSeconds = 120;
    h.controls.keyLines = {u"zzdup"_s};
    std::unique_ptr<harvest::TScraper> run = makeRun();
    run->start();
    // The request's log line is the sign that the run has reached the stalled search. Its end
    // varies with the link, so only the start is compared, which logHas cannot do.
    ASSERT_TRUE(waitFor([&] {
        for (const QString& line : h.frontEnd.logLines())
            if (testsupport::messageOf(line).startsWith(u"Загружаем ссылку "_s))
                return true;
        return false;
    }));
    QElapsedTimer timer;
    timer.start();
    run->setTerminated();
    ASSERT_TRUE(run->waitForEnd(std::chrono::seconds(30)));
    EXPECT_LT(timer.elapsed(), 10000);
    const RunOutcome out = h.finish(*run);

    EXPECT_EQ(out.end, harvest::TScraper::End::Stopped);
    const QStringList log = steadyLines(out.log);
    // Joining the lines looks for the word anywhere in the log: a request cut short by a stop is
    // not reported as an error.
    EXPECT_FALSE(log.join(u"\n"_s).contains(u"Ошибка"_s));
    EXPECT_FALSE(log.contains(u"Сбор данных завершен"_s));
    EXPECT_TRUE(walk.calls().isEmpty());
    EXPECT_TRUE(out.inputsEnabled);
    EXPECT_EQ(h.logFiles().size(), 1);
    EXPECT_EQ(QDir(h.folder()).entryList({u"data*.csv"_s}, QDir::Files).size(), 1);
}

// A portal that trickles keeps the inactivity limit from firing; the overall
// deadline ends the request, which is then tried again like any failed one.
TEST_F(PortalRunTest, TricklingAnswerFailsAtTheDeadline)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    // Something arrives about every 100 ms, far inside the 20 s inactivity limit, so only the 2 s
    // deadline can fire. With count=1 the next attempt is answered at normal speed, which is why
    // all three plans are still found.
    portal->addFault(u"slow"_s, u"path=/epz/orderplan/search/&count=1&chunk=1&ms=100"_s);
    h.settings.inactivityTimeoutSeconds = 20;
    h.settings.requestDeadlineSeconds = 2;
    h.controls.keyLines = {u"zzdup"_s};
    QElapsedTimer timer;
    timer.start();
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(steadyLines(out.log).count(u"Ошибка: ERROR zzdup: Запрос прерван: ответ не получен полностью за 2 с"_s),
              1)
        << out.log.join(u"\n"_s).toStdString();
    EXPECT_EQ(walk.calls().size(), 3);
    EXPECT_LT(timer.elapsed(), 20000);
}

// ---- The HTTP client --------------------------------------------------------------

TEST_F(PortalRunTest, WholeRunUsesOneTlsConnection)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--page-size"_s, u"2"_s});
    // The same key phrase twice is searched and walked twice. Repeats are dropped within one key
    // phrase only, so the total is 2 * (3 + 3) = 12 requests.
    h.controls.keyLines = {u"zzdup"_s, u"zzdup"_s};
    const RunOutcome out = runToEnd(fetchingHandler(), fetchingHandler());

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    const QList<PortalRequest> requests = portal->requests();
    ASSERT_EQ(requests.size(), 2 * (3 + 3));
    int handshakes = 0;
    for (const PortalRequest& r : requests) {
        // The portal's view: all twelve requests came over one connection, and only one of them
        // brought a handshake. The run's own count of connections is compared at the end.
        EXPECT_EQ(r.connection, requests[0].connection);
        handshakes += r.handshake() ? 1 : 0;
    }
    EXPECT_EQ(handshakes, 1);
    EXPECT_EQ(out.connections, 1);
}

struct RedirectCase {
    const char* name;
    // Five and six lie on either side of the limit, so the pair of cases fails if the limit moves
    // by one in either direction.
    int hops;
    bool fails;
};

class RedirectTest : public PortalRunTest, public testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, FollowsAtMostFiveRedirectsInARow)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    portal->addFault(u"redirect"_s, u"path=/epz/orderplan/search/&count=1&hops="_s + QString::number(GetParam().hops));
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    const QStringList log = steadyLines(out.log);
    if (GetParam().fails) {
        bool reported = false;
        for (const QString& line : log)
            reported = reported || (line.startsWith(u"Ошибка: ERROR zzdup: "_s) &&
                                    line.contains(u"redirect"_s, Qt::CaseInsensitive));
        // Only the word "redirect" is looked for, in any letter case, so the test does not depend
        // on the exact wording of the error.
        EXPECT_TRUE(reported) << log.join(u"\n"_s).toStdString();
        // The first page is tried again, and the redirects were used up.
        EXPECT_EQ(walk.calls().size(), 3);
    } else {
        EXPECT_EQ(walk.calls().size(), 3);
        EXPECT_FALSE(log.join(u"\n"_s).contains(u"Ошибка"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectTest,
                         testing::Values(RedirectCase{"Five", 5, false}, RedirectCase{"Six", 6, true}),
                         [](const testing::TestParamInfo<RedirectCase>& info) { return std::string(info.param.name); });

TEST_F(PortalRunTest, InactivityTimeOutFailsTheRequest)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    // The stall outlasts the 2 s limit set below, so the first attempt fails by time-out before
    // the portal would have answered.
    portal->addFault(u"stall"_s, u"path=/epz/orderplan/search/&count=1&seconds=6"_s);
    h.settings.inactivityTimeoutSeconds = 2;
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(steadyLines(out.log).count(u"Ошибка: ERROR zzdup: Request aborted on timeout"_s), 1);
    // The first page is tried again and answers.
    EXPECT_EQ(walk.calls().size(), 3);
}

// A certificate that does not verify comes back the same on every attempt:
// the run ends at the first one, as a failure.
TEST_F(PortalRunTest, UntrustedServerCertificateEndsTheRun)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    // A trust store that holds some other certificate, not the portal's CA.
    const QString otherCa = h.folder() + u"other-ca.pem"_s;
    ASSERT_TRUE(WriteCertificatePair(otherCa, h.folder() + u"other-key.pem"_s, QByteArray()));
    h.settings.caFile = otherCa;
    h.controls.keyLines = {u"zzdup"_s, u"zzother"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Failed);
    const QStringList log = steadyLines(out.log);
    int errors = 0;
    for (const QString& line : log)
        errors += line.startsWith(u"Ошибка: "_s) ? 1 : 0;
    EXPECT_EQ(errors, 1) << log.join(u"\n"_s).toStdString();
    // "ERROR_" is six characters long, so mid(6) is the reason alone. The error line in the log
    // must carry the same prefix and the same reason as the run's result.
    EXPECT_TRUE(log.contains(u"Ошибка: ERROR_"_s + out.result.mid(6))) << log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(out.result.startsWith(u"ERROR_"_s) && out.result.contains(u"certificate"_s))
        << out.result.toStdString();
    EXPECT_FALSE(log.contains(u"Сбор данных завершен"_s));
    int requests = 0;
    // Counted in the full log, because steadyLines drops the request lines. One line for two key
    // phrases shows that there was neither a retry nor a second search.
    for (const QString& line : out.log)
        requests += line.startsWith(u"Загружаем ссылку "_s) ? 1 : 0;
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(walk.calls().isEmpty());
    EXPECT_EQ(h.logFiles().size(), 1);
    // Nothing was answered: the handshake failed before any request.
    EXPECT_TRUE(portal->requests().isEmpty());
}

// The run reads "01cert.pem" and "01key.pem" from the working directory.
class WorkingDirectory {
public:
    // The old path is read in the initialiser, before the body changes it. The working directory
    // belongs to the whole process, so the destructor puts it back even when a failed ASSERT
    // leaves the test early, and later tests do not start in a folder that is gone.
    explicit WorkingDirectory(const QString& path) : m_old(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingDirectory() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

TEST_F(PortalRunTest, ServerThatRequiresAClientCertificateGetsIt)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--require-client-cert"_s});
    portal->installClientCertificate(h.folder());
    WorkingDirectory cwd(h.folder());
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(walk.calls().size(), 3);
    // The full log is searched, since steadyLines would have removed the very lines this looks
    // for.
    EXPECT_FALSE(out.log.join(u"\n"_s).contains(u"сертификат"_s));
    EXPECT_FALSE(h.readFile(h.logFiles().value(0)).contains(portal->passphrase()));
}

// Two ways for a run to be left without a usable client certificate: the files are absent, or they
// are there but the key does not open. The line is the exact message expected for each.
struct CertificateCase {
    const char* name;
    bool install;
    bool wrongPassphrase;
    QString line;
};

class ClientCertificateProblemTest : public PortalRunTest, public testing::WithParamInterface<CertificateCase> {};

TEST_P(ClientCertificateProblemTest, IsLoggedAndTheRequestFailsWithoutIt)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal({u"--require-client-cert"_s});
    if (GetParam().install)
        portal->installClientCertificate(h.folder());
    WorkingDirectory cwd(h.folder());
    if (GetParam().wrongPassphrase)
        h.settings.keyPassphrase = "not-the-pass-phrase";
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();

    // The second line of the log, straight after the opening one, so the problem is told before
    // any request is made.
    EXPECT_EQ(out.log.at(1), GetParam().line);
    bool failed = false;
    for (const QString& line : out.log)
        failed = failed || line.startsWith(u"Ошибка: ERROR zzdup: "_s);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(walk.calls().isEmpty());
    // No pass phrase anywhere in the log or its file.
    EXPECT_FALSE(out.log.join(u"\n"_s).contains(QString::fromUtf8(portal->passphrase())));
    EXPECT_FALSE(out.log.join(u"\n"_s).contains(u"not-the-pass-phrase"_s));
    const QByteArray file = h.readFile(h.logFiles().value(0));
    EXPECT_FALSE(file.contains(portal->passphrase()));
    EXPECT_FALSE(file.contains("not-the-pass-phrase"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientCertificateProblemTest,
    testing::Values(CertificateCase{"Missing", false, false,
                                    u"Файлы сертификата клиента 01cert.pem и 01key.pem не найдены, работаем без "
                                    u"сертификата клиента"_s},
                    CertificateCase{"WrongPassPhrase", true, true,
                                    u"Ключ 01key.pem не расшифровывается заданной парольной фразой, работаем без "
                                    u"сертификата клиента"_s}),
    [](const testing::TestParamInfo<CertificateCase>& info) { return std::string(info.param.name); });

// ---- The proxy ---------------------------------------------------------------------

TEST_F(PortalRunTest, RequestsGoThroughTheProxyOfProxyFile)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    TinyProxy proxy;
    // Both spellings of the address go through the same proxy, portal and folder. Opening the file
    // with WriteOnly truncates it, so the second round does not see the first one's line.
    for (const QString& host : {u"127.0.0.1"_s, u"localhost"_s}) {
        SCOPED_TRACE(host.toStdString());
        QFile file(h.folder() + u"proxy.txt"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the first line is used. The second has the right form but names no real proxy, so a
        // run that took it could not reach the portal. The CR at the line's end must not become
        // part of the port.
        file.write((host + u":"_s + QString::number(proxy.port()) + u"\r\nignored:1\r\n"_s).toUtf8());
        file.close();
        // The proxy and the portal keep counting over both rounds, so each round compares with the
        // numbers it started from.
        const int before = proxy.tunnelsTo(u"127.0.0.1:"_s + QString::number(portal->port()));
        const qsizetype answeredBefore = portal->requests().size();
        h.controls.keyLines = {u"zzdup"_s};
        const RunOutcome out = runToEnd(fetchingHandler(), fetchingHandler());

        EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
        EXPECT_TRUE(out.log.contains(u"Используем прокси "_s + host + u":"_s + QString::number(proxy.port())));
        EXPECT_FALSE(out.log.join(u"\n"_s).contains(u"Ошибка"_s)) << out.log.join(u"\n"_s).toStdString();
        // One tunnel for the whole run.
        EXPECT_EQ(proxy.tunnelsTo(u"127.0.0.1:"_s + QString::number(portal->port())), before + 1)
            << proxy.log().toStdString();
        EXPECT_EQ(out.connections, 1);
        // The result page and the three plan pages reached the portal.
        EXPECT_EQ(portal->requests().size() - answeredBefore, 4);
    }
}

TEST_F(PortalRunTest, ProxyThatDoesNotAnswerFailsEachSearch)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    const int closed = FreeLoopbackPort();
    QFile file(h.folder() + u"proxy.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line has no line break at its end, and it must still be read as a complete entry.
    file.write(u"127.0.0.1:%1"_s.arg(closed).toUtf8());
    file.close();
    h.controls.keyLines = {u"zzdup"_s, u"zzother"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_TRUE(out.log.contains(u"Используем прокси 127.0.0.1:"_s + QString::number(closed)));
    // A proxy that is down may come back: each first page is tried 11 times.
    int failures = 0;
    for (const QString& line : out.log)
        failures += line.startsWith(u"Ошибка: ERROR zz"_s) ? 1 : 0;
    // Both phrases begin with "zz", so the prefix counts the failures of both: 2 * 11 = 22. Using
    // the constant keeps this right if the number of attempts changes.
    EXPECT_EQ(failures, 2 * harvest::kBlockAttempts);
    EXPECT_TRUE(portal->requests().isEmpty());
}

// A proxy.txt that does not say host:port is refused: the run never goes
// direct when the user set a proxy.
TEST_F(PortalRunTest, ProxyFileWithoutColonIsRefused)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    QFile file(h.folder() + u"proxy.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Host and port are there, but with a space between them. The message below quotes the line
    // without its CR LF.
    file.write("127.0.0.1 3128\r\n");
    file.close();
    h.controls.keyLines = {u"zzdup"_s};
    const RunOutcome out = runToEnd();
    EXPECT_EQ(out.end, harvest::TScraper::End::Failed);
    EXPECT_TRUE(out.log.contains(
        u"Ошибка: ERROR_файл proxy.txt не в виде хост:порт, его первая непустая строка: \"127.0.0.1 3128\""_s))
        << out.log.join(u"\n"_s).toStdString();
    EXPECT_TRUE(portal->requests().isEmpty());
    EXPECT_TRUE(walk.calls().isEmpty());
    EXPECT_EQ(h.logFiles().size(), 1);
}

// A redirect may lead only to an https address: one to plain http ends the run
// before anything is sent over cleartext.
TEST_F(PortalRunTest, RedirectToPlainHttpEndsTheRunUnsent)
{
    fixtures.addDuplicatesOverThreePages();
    startPortal();
    // This server has an answer ready, so a run that followed the redirect would get a page and
    // leave a connection to count.
    LoopbackServer plain({Response("HTTP/1.1 200 OK", "<html>cleartext</html>")});
    portal->addFault(u"redirect"_s, u"path=/epz/orderplan/search/&to="_s + QString::fromLatin1(plain.url("/epz/x")));
    h.controls.keyLines = {u"zzdup"_s, u"zzother"_s};
    const RunOutcome out = runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Failed);
    EXPECT_TRUE(out.result.startsWith(u"ERROR_переадресация на адрес не https не допускается: "_s))
        << out.result.toStdString();
    // No connection was even opened, so the address is refused before the client contacts it, not
    // after a request has gone out.
    EXPECT_EQ(plain.connections(), 0);
    // One search for two key phrases: the refused redirect is neither tried again nor followed by
    // the next phrase.
    EXPECT_EQ(searchRequests(portal->requests()).size(), 1);
    EXPECT_TRUE(walk.calls().isEmpty());
    EXPECT_EQ(h.logFiles().size(), 1);
}

}  // namespace
