/*
 * Feeds scripted portal answers to harvest::searchKeyPhrase through a FakeRun and checks what
 * comes out: the links in a PlanLinks, the log lines, the requested URLs, the pauses and the run's
 * counters. A test builds pages with resultPage, queues them in request order with setScript, runs
 * the search and then reads the run back. A page whose paginator offers a next number makes the
 * search take the next answer of the script, so the script and the paginators have to agree. The
 * expectations cover three ways out of a search: a normal end, a page given up after repeated
 * failures, and an exception that leaves the search early. Links gathered before the end are kept
 * in the cases that check for them.
 */
#include "harvest/seam/RetryLoop.h"
#include "harvest/search/RegistrySearch.h"

#include "harvest/seam/RunEvents.h"
#include "harvest/search/PlanLinks.h"
#include "harvest/search/SearchUrls.h"
#include "tests/support/FakeRun.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

using namespace Qt::StringLiterals;
using testsupport::FakeRun;

namespace {

// The expected log lines spell this value out, so changing it here means changing them too. Digits
// pass through the URL encoding unchanged.
const QString kKey = u"7530000048"_s;

// The smallest block that yields a link: the block's class, then the number header, then the href
// inside it. The href goes in as given, so a caller who wants an entity in the markup writes &amp;
// itself.
QString entry(const QString& href)
{
    return u"<div class=\"search-registry-entry-block box-shadow-search-input\">"
           u"<div class=\"registry-entry__header-mid__number\"><a href=\""_s +
           href + u"\">№</a></div></div>"_s;
}

// A result page as the portal sends it: the count, the entry blocks and, when
// next is given, a paginator whose item after the active one goes to next.
QString resultPage(const QString& count, const QStringList& hrefs, std::optional<QString> next = std::nullopt)
{
    // The word after the count is part of the format: the count is read as the text between the
    // marker and that word.
    QString page = u"<html><div class=\"search-results__total\">"_s + count + u" записей</div>"_s;
    for (const QString& href : hrefs)
        page += entry(href);
    // The number is pasted between the brackets of goToPage as it is, so a test can name an
    // earlier page or a placeholder. The arrow image belongs to the paginator: without it no next
    // page is found, even when a further item is there.
    if (next) {
        page +=
            u"<ul class=\"pages\"><li class=\"page\"><a class=\"page__link page__link_active\">x</a></li>"
            u"<li class=\"page\"><a onclick=\"goToPage("_s +
            *next + u")\">n</a></li></ul><img src=\"/img/arrow-prime.svg\">"_s;
    }
    return page + u"</html>"_s;
}

class RegistrySearchTest : public testing::Test {
protected:
    // Both URL helpers call the same builders as the library. These tests therefore check which
    // pages are requested and in what order, while the spelling of the URLs is pinned with
    // literals in the tests of the builders.
    QString firstUrl() const { return harvest::firstSearchUrl(run.settings().portalBase, kKey, run.controls()); }
    QString pageUrl(const QString& n) const
    {
        return harvest::nextSearchUrl(run.settings().portalBase, kKey, run.controls(), n);
    }
    void search() { harvest::searchKeyPhrase(run, kKey, links); }

    // GoogleTest constructs a new fixture object for each test, so the log, the script and the
    // links start afresh without a SetUp.
    testsupport::FakeRun run;
    harvest::PlanLinks links;
};

TEST_F(RegistrySearchTest, WalksEveryPageAndKeepsEachPlanOnce)
{
    // The third link of page 1 differs from the first only in letter case, and page 2 repeats the
    // link with plan-number=7. The running total is therefore 2 after page 1 (three entries, one
    // repeat) and 3 after page 2 (two entries, one repeat).
    run.setScript({
        FakeRun::page(resultPage(
            u"5"_s, {u"/epz/a?guid=AB&amp;r=1"_s, u"/epz/b?plan-number=7"_s, u"/EPZ/A?GUID=ab&amp;R=1"_s}, u"2"_s)),
        FakeRun::page(resultPage(u"5"_s, {u"/epz/b?plan-number=7"_s, u"https://elsewhere.test/c?guid=C"_s})),
    });
    search();

    // The first spelling met is the one kept. Links that start with a slash get the portal's base
    // in front, an absolute link to another host stays as it is, and &amp;amp; in the markup has
    // become a plain ampersand.
    EXPECT_EQ(links.links(),
              (QStringList{u"https://portal.test/epz/a?guid=AB&r=1"_s, u"https://portal.test/epz/b?plan-number=7"_s,
                           u"https://elsewhere.test/c?guid=C"_s}));
    // The whole log is compared, so the order counts as well: a repeat is logged before the total
    // of its page, the count appears once although both pages carry it, and a further page is
    // announced before its URL is loaded.
    const QStringList expected = {
        u"\r\nДелаем поиск по ключевой фразе <7530000048>"_s,
        u"Загружаем ссылку "_s + firstUrl(),
        u"7530000048: нашлось 5 записей"_s,
        u"Повтор плана https://portal.test/EPZ/A?GUID=ab&R=1"_s,
        u"На данный момент найдено планов: 2"_s,
        u"7530000048: загружаем страницу 2"_s,
        u"Загружаем ссылку "_s + pageUrl(u"2"_s),
        u"Повтор плана https://portal.test/epz/b?plan-number=7"_s,
        u"На данный момент найдено планов: 3"_s,
        u"Поиск по ключевой фразе <7530000048> завершен, найдено 3 уникальных планов."_s,
    };
    EXPECT_EQ(run.log(), expected);
}

TEST_F(RegistrySearchTest, NoResultsAndUnexpectedAnswersEndWithNothing)
{
    // The page is the single answer of the search, and the line is the verdict expected in the log
    // for it.
    struct Case {
        QString page;
        QString line;
    };
    const Case cases[] = {
        {u"<p>Поиск не дал результатов</p>"_s, u"7530000048: Поиск не дал результатов"_s},
        {u"<html>Proxy error</html>"_s, u"7530000048: не найден нужный ответ сайта!"_s},
    };
    for (const Case& c : cases) {
        // The fixture's run would carry the log of the first case into the second and shift the
        // fixed positions below, so each case gets its own run and its own links.
        testsupport::FakeRun fresh;
        fresh.setScript({FakeRun::page(c.page)});
        harvest::PlanLinks found;
        harvest::searchKeyPhrase(fresh, kKey, found);
        EXPECT_TRUE(found.isEmpty());
        // Four lines are the heading, the URL, the verdict and the closing line. The size is
        // asserted first because at() must not be called with an index past the end.
        ASSERT_EQ(fresh.log().size(), 4);
        EXPECT_EQ(fresh.log().at(2), c.line);
        EXPECT_EQ(fresh.log().at(3), u"Поиск по ключевой фразе <7530000048> завершен, найдено 0 уникальных планов."_s);
    }
}

TEST_F(RegistrySearchTest, MaintenanceStatusEndsTheWholeRun)
{
    // The first page succeeds and offers page 2, so status 434 arrives in the middle of a search.
    // It must not be handled like the 404 and 5xx answers of the tests below, which lead to a
    // pause and another request.
    run.setScript({FakeRun::page(resultPage(u"2"_s, {u"/a?guid=1"_s}, u"2"_s)), FakeRun::fail(u"Unknown"_s, 434)});
    EXPECT_THROW(search(), harvest::PortalUnderMaintenance);
    // The exception leaves before the closing line is written, so the error is the last entry, and
    // no pause means that the page was not tried again.
    EXPECT_EQ(run.log().last(), u"Ошибка: ERROR На сайте проводятся работы, повторите сбор позже."_s);
    EXPECT_EQ(run.pauses(), 0);
}

// The first page is retried like every later one: a passing fault does not
// drop the key phrase.
TEST_F(RegistrySearchTest, FailedFirstPageIsRequestedAgainAfterAPause)
{
    // Two failures and one good answer make three requests for the same URL with two pauses
    // between them. The 404 is retried just like the 500.
    run.setScript({FakeRun::fail(u"Internal Server Error"_s, 500), FakeRun::fail(u"Not Found"_s, 404),
                   FakeRun::page(resultPage(u"1"_s, {u"/a?guid=1"_s}))});
    search();
    EXPECT_EQ(run.pacedUrls(), (QStringList{firstUrl(), firstUrl(), firstUrl()}));
    EXPECT_EQ(run.pauses(), 2);
    EXPECT_EQ(links.size(), 1);
    // Picking out the error lines shows that there are exactly two, in the order of the failures,
    // which contains() could not prove.
    QStringList errors;
    for (const QString& line : run.log())
        if (line.startsWith(u"Ошибка: "_s))
            errors.append(line);
    EXPECT_EQ(errors, (QStringList{u"Ошибка: ERROR 7530000048: Internal Server Error"_s,
                                   u"Ошибка: ERROR 7530000048: Not Found"_s}));
    EXPECT_EQ(run.log().last(), u"Поиск по ключевой фразе <7530000048> завершен, найдено 1 уникальных планов."_s);
}

TEST_F(RegistrySearchTest, FirstPageThatKeepsFailingIsGivenUpAfterElevenAttempts)
{
    std::deque<FakeRun::Response> script;
    // The limit is written as a literal 11 here, so a change of the library's attempt limit makes
    // this test fail.
    for (int i = 0; i < 11; ++i)
        script.push_back(FakeRun::fail(u"Service Unavailable"_s, 503));
    run.setScript(script);
    search();

    EXPECT_EQ(run.pacedUrls().size(), 11);
    EXPECT_EQ(run.pacedUrls().count(firstUrl()), 11);
    // Eleven pauses for eleven attempts: a pause follows the last failure too, although no further
    // request comes after it.
    EXPECT_EQ(run.pauses(), 11);
    EXPECT_EQ(run.log().count(u"Ошибка: ERROR 7530000048: Service Unavailable"_s), 11);
    EXPECT_TRUE(links.isEmpty());
    ASSERT_GE(run.log().size(), 2);
    // The line that gives the page up comes directly before the closing line, which is written
    // even when nothing was loaded. The size check above keeps size() - 2 from going negative.
    EXPECT_EQ(run.log().at(run.log().size() - 2),
              u"7530000048: страница 1 не загрузилась за 11 попыток, поиск по ключевой фразе прекращен"_s);
    EXPECT_EQ(run.log().last(), u"Поиск по ключевой фразе <7530000048> завершен, найдено 0 уникальных планов."_s);
}

TEST_F(RegistrySearchTest, FailedLaterPageIsRequestedAgainAfterAPause)
{
    // Page 3 fails twice, once with a server status and once with a timeout that has status 0, and
    // loads at the third try. That makes 1 + 1 + 3 = 5 requests and 2 pauses.
    run.setScript({
        FakeRun::page(resultPage(u"3"_s, {u"/a?guid=1"_s}, u"2"_s)),
        FakeRun::page(resultPage(u"3"_s, {u"/a?guid=2"_s}, u"3"_s)),
        FakeRun::fail(u"Internal Server Error"_s, 500),
        FakeRun::fail(u"Request aborted on timeout"_s, 0),
        FakeRun::page(resultPage(u"3"_s, {u"/a?guid=3"_s})),
    });
    search();
    EXPECT_EQ(run.pacedUrls(),
              (QStringList{firstUrl(), pageUrl(u"2"_s), pageUrl(u"3"_s), pageUrl(u"3"_s), pageUrl(u"3"_s)}));
    EXPECT_EQ(run.pauses(), 2);
    EXPECT_EQ(links.size(), 3);
    EXPECT_TRUE(run.log().contains(u"Ошибка: ERROR 7530000048: Internal Server Error"_s));
    EXPECT_TRUE(run.log().contains(u"Ошибка: ERROR 7530000048: Request aborted on timeout"_s));
}

TEST_F(RegistrySearchTest, LaterPageThatKeepsFailingIsGivenUpAfterElevenAttempts)
{
    // Two good pages come first, so the failures hit page 3. The requests add up to 2 + 11 = 13,
    // and the two links already found stay in the list when the search gives up.
    std::deque<FakeRun::Response> script = {FakeRun::page(resultPage(u"9"_s, {u"/a?guid=1"_s}, u"2"_s)),
                                            FakeRun::page(resultPage(u"9"_s, {u"/a?guid=2"_s}, u"3"_s))};
    for (int i = 0; i < 11; ++i)
        script.push_back(FakeRun::fail(u"Bad Gateway"_s, 502));
    run.setScript(script);
    search();

    EXPECT_EQ(run.pacedUrls().size(), 2 + 11);
    EXPECT_EQ(run.pacedUrls().count(pageUrl(u"3"_s)), 11);
    EXPECT_EQ(run.pauses(), 11);
    EXPECT_EQ(run.log().count(u"Ошибка: ERROR 7530000048: Bad Gateway"_s), 11);
    EXPECT_EQ(links.size(), 2);
    ASSERT_GE(run.log().size(), 2);
    EXPECT_EQ(run.log().at(run.log().size() - 2),
              u"7530000048: страница 3 не загрузилась за 11 попыток, поиск по ключевой фразе прекращен"_s);
    EXPECT_EQ(run.log().last(), u"Поиск по ключевой фразе <7530000048> завершен, найдено 2 уникальных планов."_s);
}

TEST_F(RegistrySearchTest, PaginatorPointingBackEndsTheKeyPhrase)
{
    // Page 2 names page 1 as its successor. Without a memory of the pages already loaded the
    // search would go round between the two.
    run.setScript({FakeRun::page(resultPage(u"4"_s, {u"/a?guid=1"_s}, u"2"_s)),
                   FakeRun::page(resultPage(u"4"_s, {u"/a?guid=2"_s}, u"1"_s))});
    search();
    EXPECT_EQ(run.pacedUrls().size(), 2);
    EXPECT_EQ(links.size(), 2);
    EXPECT_TRUE(run.log().contains(u"7530000048: страница 1 уже загружалась, поиск по ключевой фразе прекращен"_s));
    // The check for a known page comes before the announcement, so page 1 is never logged as being
    // loaded a second time.
    EXPECT_FALSE(run.log().contains(u"7530000048: загружаем страницу 1"_s));
}

TEST_F(RegistrySearchTest, PaginatorItemWithoutNumberEndsAfterThisPage)
{
    // The page is built with a placeholder number and the call is then overwritten. This leaves an
    // item after the active one but no goToPage in it, which reads as an empty number and not as
    // the end of the paginator.
    QString page = resultPage(u"1"_s, {u"/a?guid=1"_s}, u"X"_s);
    page.replace(u"goToPage(X)"_s, u"nothing"_s);
    run.setScript({FakeRun::page(page)});
    search();
    EXPECT_EQ(run.pacedUrls().size(), 1);
    // contains() on a string list compares whole lines, so this matches the announcement with
    // nothing after its blank. The line is logged, yet the single request above shows that no page
    // was fetched for it.
    EXPECT_TRUE(run.log().contains(u"7530000048: загружаем страницу "_s));
}

TEST_F(RegistrySearchTest, StopPassesThrough)
{
    // The stop comes with the second request. It passes through the retry handling as an
    // exception, and the link of page 1 is already in the caller's list by then.
    run.setScript({FakeRun::page(resultPage(u"2"_s, {u"/a?guid=1"_s}, u"2"_s)), FakeRun::stopHere()});
    EXPECT_THROW(search(), harvest::RunStopped);
    EXPECT_EQ(links.size(), 1);
}

// add() returns whether the link was new. Folding has to work beyond ASCII, as Ä and ä count as
// the same letter here, and the stored text keeps the case of its first form. After clear() a link
// seen before must be accepted as new, so the memory of seen links has to go together with the
// list.
TEST(PlanLinksTest, IgnoresLetterCaseAndKeepsFirstOrder)
{
    harvest::PlanLinks links;
    EXPECT_TRUE(links.add(u"https://p.test/Plan?guid=ÄB"_s));
    EXPECT_TRUE(links.add(u"https://p.test/other"_s));
    EXPECT_FALSE(links.add(u"HTTPS://P.TEST/plan?GUID=äb"_s));
    EXPECT_EQ(links.links(), (QStringList{u"https://p.test/Plan?guid=ÄB"_s, u"https://p.test/other"_s}));
    links.clear();
    EXPECT_TRUE(links.isEmpty());
    EXPECT_TRUE(links.add(u"https://p.test/other"_s));
}

// The run's counters: the count of the first page, every entry block of the
// pages loaded (repeats and blocks without a link included), the links
// collected, the repeats, and a later page given up on.
TEST_F(RegistrySearchTest, CountsPagesEntriesLinksAndRepeats)
{
    const QString noLink =
        u"<div class=\"search-registry-entry-block\"><div class=\"registry-entry__header-mid__number\">№</div></div>"_s;
    // The block without a link is put in front of the paginator, next to the page's real entry, so
    // page 2 has two entry blocks but one link.
    QString second = resultPage(u"6"_s, {u"/epz/b?plan-number=7"_s}, u"3"_s);
    second.replace(u"<ul class=\"pages\">"_s, noLink + u"<ul class=\"pages\">"_s);
    std::deque<FakeRun::Response> script = {
        FakeRun::page(resultPage(u"6"_s, {u"/epz/a?guid=A"_s, u"/epz/b?plan-number=7"_s, u"/epz/A?GUID=a"_s}, u"2"_s)),
        FakeRun::page(second),
    };
    // Page 3 uses up all its attempts, which makes it a lost page. Taking the limit from the
    // library keeps the script long enough if that limit changes.
    for (int i = 0; i < harvest::kBlockAttempts; ++i)
        script.push_back(FakeRun::fail(u"Bad Gateway"_s, 502));
    run.setScript(script);
    // The key phrase is opened before the search so that its counts have an entry to go to, which
    // is read back below with front().
    run.counters().beginKeyPhrase(0, kKey);
    search();
    run.counters().endSearch();

    const harvest::KeyPhraseCounts& k = run.counters().keyPhrases().front();
    EXPECT_EQ(k.reportedText, u"6"_s);
    EXPECT_EQ(k.reported, 6);
    EXPECT_EQ(k.pagesLoaded, 2);
    // Page 1 has 3 blocks and page 2 has 2, together 5. They split into 2 collected links, 2
    // repeats (the first link in other letter case and plan-number=7 again) and 1 block without a
    // link.
    EXPECT_EQ(k.entryBlocks, 5);
    EXPECT_EQ(k.planLinks, 2);
    EXPECT_EQ(k.repeats, 2);
    EXPECT_EQ(k.lostPages, QStringList{u"3"_s});
    // Page 3 was tried eleven times: ten of them again.
    EXPECT_EQ(run.counters().retries(), harvest::kBlockAttempts - 1);
}

TEST_F(RegistrySearchTest, AFailedFirstPageIsALostPage)
{
    run.setScript({FakeRun::fail(u"Not Found"_s, 404)});
    run.counters().beginKeyPhrase(0, kKey);
    search();
    // The first page is recorded under the number 1, although its URL is built without a page
    // number being passed in.
    EXPECT_EQ(run.counters().keyPhrases().front().lostPages, QStringList{u"1"_s});
    EXPECT_EQ(run.counters().keyPhrases().front().pagesLoaded, 0);
}

// A portal that keeps offering pages is followed only as far as the first
// page's count needs, at as many entries a page as the first page listed (500
// when it listed none), and one page more, or 200 pages when it gave no count;
// the search then stops with a log line and the bound is counted for the
// summary's warning.
TEST(RegistrySearchBoundTest, PagesBeyondTheCountAreNotRequested)
{
    struct Case {
        QString count;  // empty: pages without the count
        int entries;    // entry blocks on every page
        int loaded;     // pages requested
        QString line;
    };
    const QString tail = u"; поиск по ключевой фразе прекращен"_s;
    // The bound is the count divided by the entries of page 1, rounded up, plus one. 4 records at
    // 4 a page give 1 + 1 = 2, and at 1 a page 4 + 1 = 5. A count of 0 gives 0 + 1 = 1. With no
    // entries listed 500 is assumed, so 1001 gives 3 + 1 = 4, while 1000 at 500 a page gives
    // exactly 2 + 1 = 3. The count may contain a blank, which the log line leaves out.
    const Case cases[] = {
        {u"4"_s, 4, 2,
         u"7530000048: портал предлагает страницу 3, но по числу найденных записей (4) страниц результатов не больше "
         u"2"_s +
             tail},
        {u"4"_s, 1, 5,
         u"7530000048: портал предлагает страницу 6, но по числу найденных записей (4) страниц результатов не больше "
         u"5"_s +
             tail},
        {u"0"_s, 0, 1,
         u"7530000048: портал предлагает страницу 2, но по числу найденных записей (0) страниц результатов не больше "
         u"1"_s +
             tail},
        {u"1 001"_s, 0, 4,
         u"7530000048: портал предлагает страницу 5, но по числу найденных записей (1001) страниц результатов не "
         u"больше 4"_s +
             tail},
        {u"1000"_s, 500, 3,
         u"7530000048: портал предлагает страницу 4, но по числу найденных записей (1000) страниц результатов не "
         u"больше 3"_s +
             tail},
        {QString(), 1, 200,
         u"7530000048: портал предлагает страницу 201, но без числа найденных записей загружается не больше 200 "
         u"страниц результатов"_s +
             tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.toStdString() + " " + std::to_string(c.entries));
        FakeRun run;
        std::deque<FakeRun::Response> script;
        // The script holds one page more than the bound allows, and all pages offer a successor. A
        // search that went too far would find an answer waiting and show up in the number of
        // requests.
        for (int n = 1; n <= c.loaded + 1; ++n) {
            QStringList hrefs;
            // Page and entry number together make each link unique, for instance guid=2-0, so no
            // repeats blur the cases.
            for (int e = 0; e < c.entries; ++e)
                hrefs.append(u"/a?guid=%1-%2"_s.arg(n).arg(e));
            QString page = resultPage(c.count, hrefs, QString::number(n + 1));
            // Renaming the class hides the count marker while the entries and the paginator stay.
            // The search still follows such pages, up to the fixed limit of 200.
            if (c.count.isEmpty())
                page.replace(u"search-results__total"_s, u"total"_s);
            script.push_back(FakeRun::page(page));
        }
        run.setScript(script);
        run.counters().beginKeyPhrase(0, kKey);
        harvest::PlanLinks links;
        harvest::searchKeyPhrase(run, kKey, links);

        EXPECT_EQ(run.pacedUrls().size(), c.loaded);
        // The log of the 200-page case is long, so a failure prints just its last 400 characters.
        EXPECT_TRUE(run.log().contains(c.line)) << run.log().join(u"\n"_s).right(400).toStdString();
        EXPECT_FALSE(run.log().contains(u"7530000048: загружаем страницу "_s + QString::number(c.loaded + 1)));
        const harvest::KeyPhraseCounts& k = run.counters().keyPhrases().front();
        EXPECT_EQ(k.pageBound, c.loaded);
        // The expected value comes from the library's own conversion, so the test does not fix
        // what an empty count turns into.
        EXPECT_EQ(k.boundedBy, harvest::countNumber(c.count));
    }
}

// A page with neither the count nor the no-results text is counted as
// unrecognised, on the first page or a later one; a search that found
// nothing is not.
TEST(RegistrySearchUnrecognisedTest, PagesWithoutThePortalsMarkersAreCounted)
{
    struct Case {
        const char* name;
        QStringList pages;
        QStringList unrecognised;
        bool noResults;
    };
    // A count marker without a readable count is as unrecognised as a proxy page. In LaterPage the
    // count of 600 with one entry a page allows far more than two pages, so the second one is
    // really requested, and it is recorded under its own number.
    const Case cases[] = {
        {"FoundNothing", {u"<p>Поиск не дал результатов</p>"_s}, {}, true},
        {"ProxyErrorPage", {u"<html>Proxy error</html>"_s}, {u"1"_s}, false},
        {"CountMarkerWithoutCount", {u"<div class=\"search-results__total\">много</div>"_s}, {u"1"_s}, false},
        {"LaterPage", {resultPage(u"600"_s, {u"/a?guid=1"_s}, u"2"_s), u"<html>garbage</html>"_s}, {u"2"_s}, false},
        {"PortalPages", {resultPage(u"1"_s, {u"/a?guid=1"_s})}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRun run;
        std::deque<FakeRun::Response> script;
        for (const QString& page : c.pages)
            script.push_back(FakeRun::page(page));
        run.setScript(script);
        run.counters().beginKeyPhrase(0, kKey);
        harvest::PlanLinks links;
        harvest::searchKeyPhrase(run, kKey, links);
        const harvest::KeyPhraseCounts& k = run.counters().keyPhrases().front();
        EXPECT_EQ(k.unrecognisedPages, c.unrecognised);
        EXPECT_EQ(k.noResults, c.noResults);
    }
}

}  // namespace
