#include "harvest/extraction/PlanFetch.h"

#include "harvest/extraction/PrintFormCopy.h"
#include "harvest/seam/RetryLoop.h"
#include "harvest/seam/RunContext.h"
#include "markup/uLib.h"

using namespace Qt::StringLiterals;

namespace harvest {

const QString kPlanLogPrefix = u"Загружаем "_s;

namespace {

// The page kept for url earlier in the run, when pages are reused; nullptr otherwise.
const LoadedPages::Page* reuse(RunContext& run, const QString& url)
{
    return run.settings().reusePages ? run.loadedPages().find(url) : nullptr;
}

// The kept page of url, announced in the log instead of a request.
LoadedPages::Page reuseAnnounced(RunContext& run, const QString& url)
{
    run.AppendLog(u"Используем ранее загруженную страницу "_s + url);
    return *reuse(run, url);
}

LoadedPages::Page pacedFetched(RunContext& run, const QString& url)
{
    QString text = run.PacedFetch(url, kPlanLogPrefix);
    return {std::move(text), run.lastBody()};
}

LoadedPages::Page plainFetched(RunContext& run, const QString& url)
{
    QString text = run.FetchPage(url);
    return {std::move(text), run.lastBody()};
}

void keep(RunContext& run, const QString& url, LoadedPages::Page page)
{
    if (run.settings().reusePages)
        run.loadedPages().keep(url, std::move(page));
}

}  // namespace

QString portalLink(const RunContext& run, const QString& link)
{
    if (link.startsWith(QLatin1Char('/')))
        return run.settings().portalBase + link;
    return link;
}

QString fetchPlanPage(RunContext& run, const QString& planLink, const QString& keyPhrase)
{
    QString page;
    int attempts = 0;
    if (!RetryLoop(
            run, keyPhrase, [&] { page = run.PacedFetch(planLink, kPlanLogPrefix); }, &attempts))
        run.counters().groupLost(PlanGroup::PlanPage, attempts);
    return page;
}

QString fetchPrintForm(RunContext& run, const QString& address, const QString& copyValue, const QString& keyPhrase)
{
    QString printForm;
    int attempts = 0;
    const bool loaded = RetryLoop(
        run, keyPhrase, [&] { printForm = run.PacedFetch(address, kPlanLogPrefix); }, &attempts);
    if (!loaded) {
        run.counters().groupLost(PlanGroup::PrintForm, attempts);
        return printForm;
    }
    run.counters().printFormLoaded();
    // The copy is a by-product: a copy that cannot be written (a full disk) is
    // said in the log, and the print form the portal sent is still read. It is
    // no request, so it is not sent again.
    const platform::Outcome<> copied = savePrintFormCopy(run.settings().folder, copyValue, run.lastBody());
    if (!copied)
        run.AppendLog(copied.error());
    return printForm;
}

QString fetchCustomerCard(RunContext& run, const QString& customerLink, const QString& planLink,
                          const QString& keyPhrase)
{
    if (customerLink.isEmpty()) {
        run.AppendLog(u"На странице плана "_s + planLink +
                      u" не найдена ссылка на заказчика: данные заказчика не загружаются"_s);
        return QString();
    }
    QString card;
    int attempts = 0;
    const bool loaded = RetryLoop(
        run, keyPhrase,
        [&] {
            const bool customerKept = reuse(run, customerLink) != nullptr;
            LoadedPages::Page customer =
                customerKept ? reuseAnnounced(run, customerLink) : pacedFetched(run, customerLink);
            const QString cardLink = portalLink(
                run, markup::ExtractBetween(customer.text, u"УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ"_s, u"href=\""_s, u"\""_s));
            if (cardLink.isEmpty()) {
                run.AppendLog(u"На странице заказчика "_s + customerLink +
                              u" не найдена ссылка на учетную карточку: карточка не загружается"_s);
                card.clear();
                keep(run, customerLink, std::move(customer));
                return;
            }
            // The card follows the customer page's request without a pause; after a
            // customer page that was reused, no request went before it, so it is
            // paced (and announced) itself.
            LoadedPages::Page cardPage;
            if (reuse(run, cardLink) != nullptr)
                cardPage = reuseAnnounced(run, cardLink);
            else if (customerKept)
                cardPage = pacedFetched(run, cardLink);
            else
                cardPage = plainFetched(run, cardLink);
            card = cardPage.text;
            // Both loaded without failure: kept for the plans that follow.
            keep(run, customerLink, std::move(customer));
            keep(run, cardLink, std::move(cardPage));
        },
        &attempts);
    if (!loaded)
        run.counters().groupLost(PlanGroup::Customer, attempts);
    return card;
}

QString customerLink(const RunContext& run, const QString& planPage, const QString& label)
{
    return portalLink(run, markup::ExtractBetween(planPage, label, u"href=\""_s, u"\""_s));
}

void logNoPrintForm(RunContext& run, const QString& planLink)
{
    run.AppendLog(u"На странице плана "_s + planLink +
                  u" не найден идентификатор печатной формы: печатная форма не загружается"_s);
}

}  // namespace harvest
