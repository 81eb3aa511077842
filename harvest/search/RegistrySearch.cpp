#include "harvest/search/RegistrySearch.h"

#include "harvest/seam/RetryLoop.h"
#include "harvest/seam/RunContext.h"
#include "harvest/seam/RunCounters.h"
#include "harvest/seam/RunEvents.h"
#include "harvest/search/PlanLinks.h"
#include "harvest/search/ResultPage.h"
#include "harvest/search/SearchUrls.h"
#include "platform/Failure.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

constexpr long kMaintenanceStatus = 434;
// Entries per result page asked for ("recordsPerPage=_500"), taken as the
// page size when the first page lists no entry.
constexpr qint64 kEntriesPerPage = 500;
// Pages walked beyond those the first page's count needs: the count may grow
// while the pages are walked.
constexpr int kExtraPages = 1;
// Pages walked when the first page gave no count (100,000 entries; a key
// phrase of the portal's search never comes near it).
constexpr int kMaxPagesWithoutCount = 200;

// One key phrase's walk over the result pages.
class KeyPhraseSearch {
public:
    KeyPhraseSearch(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks)
        : m_run(run), m_key(keyPhrase), m_links(planLinks), m_base(run.settings().portalBase)
    {
    }

    void search()
    {
        m_url = firstSearchUrl(m_base, m_key, m_run.controls());
        m_page = u"1"_s;
        m_requested.insert(m_page);
        m_run.AppendLog(u"\r\nДелаем поиск по ключевой фразе <"_s + m_key + u">"_s);
        do {
            pageStep();
        } while (m_more);
        m_run.AppendLog(u"Поиск по ключевой фразе <"_s + m_key + u"> завершен, найдено "_s +
                        QString::number(m_links.size()) + u" уникальных планов."_s);
    }

private:
    void pageStep()
    {
        // Every page, the first one included, goes through the retry block: one
        // passing fault of the portal must not drop a whole key phrase.
        QString page;
        int attempts = 0;
        const bool loaded = RetryLoop(
            m_run, m_key, [this, &page] { page = fetchPage(); }, &attempts);
        if (!loaded) {
            // Fewer attempts: a failure that repeating cannot mend (a body over the limit).
            const QString how =
                attempts < kBlockAttempts
                    ? u" не загрузилась, запрос не повторялся"_s
                    : QString(u" не загрузилась за "_s + QString::number(kBlockAttempts) + u" попыток"_s);
            m_run.AppendLog(m_key + u": страница "_s + m_page + how + u", поиск по ключевой фразе прекращен"_s);
            m_run.counters().searchPageLost(m_page);
            m_more = false;
            return;
        }
        m_run.counters().resultPageLoaded();
        readPage(page);
    }

    // The paced request of the current page. A page answered 434 ends the
    // run: the portal is under maintenance.
    QString fetchPage()
    {
        try {
            return m_run.PacedFetch(m_url, u"Загружаем ссылку "_s);
        } catch (const platform::Failure& failure) {
            if (failure.isTransient() && m_run.lastStatus() == kMaintenanceStatus) {
                m_run.reportResult(u"ERROR На сайте проводятся работы, повторите сбор позже."_s);
                throw PortalUnderMaintenance{};
            }
            throw;
        }
    }

    void readPage(const QString& page)
    {
        QString rest = page;
        const ResultCount count = readResultCount(page);
        switch (count.kind) {
            case ResultCount::Kind::NoResults:
                m_run.AppendLog(m_key + u": Поиск не дал результатов"_s);
                m_run.counters().searchFoundNothing();
                break;
            case ResultCount::Kind::NoAnswer:
                m_run.AppendLog(m_key + u": не найден нужный ответ сайта!"_s);
                m_run.counters().resultPageUnrecognised(m_page);
                break;
            case ResultCount::Kind::NoCountText:
                m_run.counters().resultPageUnrecognised(m_page);
                break;
            case ResultCount::Kind::Count:
                if (m_url.contains(u"pageNumber=1&"_s)) {
                    m_run.AppendLog(m_key + u": нашлось "_s + count.text + u" записей"_s);
                    m_run.counters().searchReported(count.text);
                    m_reported = countNumber(count.text);
                }
                rest = collectLinks(page);
                if (m_page == u"1"_s)
                    m_firstPageBlocks = m_lastBlocks;
                break;
        }
        paginate(rest);
    }

    QString collectLinks(const QString& page)
    {
        EntryLinks entries = cutEntryLinks(page, m_base);
        int repeats = 0;
        for (const QString& link : std::as_const(entries.links)) {
            if (!m_links.add(link)) {
                m_run.AppendLog(u"Повтор плана "_s + link);
                ++repeats;
            }
        }
        m_run.counters().entriesListed(entries.blocks, static_cast<int>(entries.links.size()) - repeats, repeats);
        m_lastBlocks = entries.blocks;
        m_run.AppendLog(u"На данный момент найдено планов: "_s + QString::number(m_links.size()));
        return std::move(entries.rest);
    }

    void paginate(const QString& rest)
    {
        m_nextPage.clear();
        m_more = false;
        const std::optional<QString> next = NextPageNumber(rest);
        if (!next)
            return;
        if (!next->isEmpty() && m_requested.contains(*next)) {
            m_run.AppendLog(m_key + u": страница "_s + *next +
                            u" уже загружалась, поиск по ключевой фразе прекращен"_s);
            return;
        }
        if (!next->isEmpty() && m_requested.size() >= pageBound()) {
            stopAtBound(*next);
            return;
        }
        m_nextPage = *next;
        m_requested.insert(m_nextPage);
        m_run.AppendLog(m_key + u": загружаем страницу "_s + m_nextPage);
        m_url = nextSearchUrl(m_base, m_key, m_run.controls(), m_nextPage);
        m_page = m_nextPage;
        m_more = !m_nextPage.isEmpty();
    }

    // How many result pages the search walks at most: those the first page's
    // count fills, at as many entries a page as the first page listed (the
    // portal may list fewer than asked for; fewer only raises the bound), and
    // a margin; a fixed maximum when it gave no count.
    qsizetype pageBound() const
    {
        if (!m_reported)
            return kMaxPagesWithoutCount;
        const qint64 pageSize = m_firstPageBlocks > 0 ? m_firstPageBlocks : kEntriesPerPage;
        return static_cast<qsizetype>((*m_reported + pageSize - 1) / pageSize) + kExtraPages;
    }

    // A portal that offers more pages than the bound is not followed: without
    // a bound it could keep the search going for ever.
    void stopAtBound(const QString& next)
    {
        const int bound = static_cast<int>(pageBound());
        const QString why = m_reported ? QString(u"по числу найденных записей ("_s + QString::number(*m_reported) +
                                                 u") страниц результатов не больше "_s + QString::number(bound))
                                       : QString(u"без числа найденных записей загружается не больше "_s +
                                                 QString::number(bound) + u" страниц результатов"_s);
        m_run.AppendLog(m_key + u": портал предлагает страницу "_s + next + u", но "_s + why +
                        u"; поиск по ключевой фразе прекращен"_s);
        m_run.counters().resultPagesBounded(bound, m_reported);
    }

    RunContext& m_run;
    const QString& m_key;
    PlanLinks& m_links;
    const QString m_base;
    QString m_url;       // SearchUrl
    QString m_nextPage;  // NextPageNumber
    QString m_page;      // the number of the page m_url asks for
    bool m_more = true;  // m_url is still to be requested
    QSet<QString> m_requested;
    std::optional<qint64> m_reported;  // the first page's count, as a number
    int m_lastBlocks = 0;              // entry blocks of the page read last
    int m_firstPageBlocks = 0;         // ... of the first page
};

}  // namespace

void searchKeyPhrase(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks)
{
    KeyPhraseSearch(run, keyPhrase, planLinks).search();
}

}  // namespace harvest
