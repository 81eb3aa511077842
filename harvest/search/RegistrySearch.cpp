#include "harvest/search/RegistrySearch.h"

#include "harvest/seam/RetryLoop.h"
#include "harvest/seam/RunContext.h"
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
        const bool loaded = RetryLoop(m_run, m_key, [this, &page] { page = fetchPage(); });
        if (!loaded) {
            m_run.AppendLog(m_key + u": страница "_s + m_page + u" не загрузилась за "_s +
                            QString::number(kBlockAttempts) + u" попыток, поиск по ключевой фразе прекращен"_s);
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
                break;
            case ResultCount::Kind::NoAnswer:
                m_run.AppendLog(m_key + u": не найден нужный ответ сайта!"_s);
                break;
            case ResultCount::Kind::NoCountText:
                break;
            case ResultCount::Kind::Count:
                if (m_url.contains(u"pageNumber=1&"_s)) {
                    m_run.AppendLog(m_key + u": нашлось "_s + count.text + u" записей"_s);
                    m_run.counters().searchReported(count.text);
                }
                rest = collectLinks(page);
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
        m_nextPage = *next;
        m_requested.insert(m_nextPage);
        m_run.AppendLog(m_key + u": загружаем страницу "_s + m_nextPage);
        m_url = nextSearchUrl(m_base, m_key, m_run.controls(), m_nextPage);
        m_page = m_nextPage;
        m_more = !m_nextPage.isEmpty();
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
};

}  // namespace

void searchKeyPhrase(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks)
{
    KeyPhraseSearch(run, keyPhrase, planLinks).search();
}

}  // namespace harvest
