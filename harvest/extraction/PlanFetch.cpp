#include "harvest/extraction/PlanFetch.h"

#include "harvest/extraction/PrintFormCopy.h"
#include "harvest/seam/RetryLoop.h"
#include "harvest/seam/RunContext.h"
#include "markup/uLib.h"

using namespace Qt::StringLiterals;

namespace harvest {

const QString kPlanLogPrefix = u"Загружаем "_s;

QString portalLink(const RunContext& run, const QString& link)
{
    if (link.startsWith(QLatin1Char('/')))
        return run.settings().portalBase + link;
    return link;
}

QString fetchPlanPage(RunContext& run, const QString& planLink, const QString& keyPhrase)
{
    QString page;
    RetryLoop(run, keyPhrase, [&] { page = run.PacedFetch(planLink, kPlanLogPrefix); });
    return page;
}

QString fetchPrintForm(RunContext& run, const QString& address, const QString& copyValue, const QString& keyPhrase)
{
    QString printForm;
    RetryLoop(run, keyPhrase, [&] {
        const QString text = run.PacedFetch(address, kPlanLogPrefix);
        savePrintFormCopy(run.settings().folder, copyValue, run.lastBody());
        printForm = text;
    });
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
    RetryLoop(run, keyPhrase, [&] {
        const QString customerPage = run.PacedFetch(customerLink, kPlanLogPrefix);
        const QString cardLink = portalLink(
            run, markup::ExtractBetween(customerPage, u"УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ"_s, u"href=\""_s, u"\""_s));
        if (cardLink.isEmpty()) {
            run.AppendLog(u"На странице заказчика "_s + customerLink +
                          u" не найдена ссылка на учетную карточку: карточка не загружается"_s);
            card.clear();
            return;
        }
        card = run.FetchPage(cardLink);
    });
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
