/*
 * Words the counts of a continuation's second attempts as one line of the run's summary.
 */
#include "harvest/record/Recovery.h"

using namespace Qt::StringLiterals;

namespace harvest {

QString Recovery::summaryLine() const
{
    QString line = u"Повторная загрузка того, что не загрузилось раньше: планов загружено "_s +
                   QString::number(plansRecovered) + u" из "_s + QString::number(plansLost) +
                   u", страниц результатов поиска загружено "_s + QString::number(pagesRecovered) + u" из "_s +
                   QString::number(pagesLost);
    // With 5 plans lost, 3 recovered and 1 not retried, the line says 3 of 5 and this tail names
    // the 1.
    if (stillMissing()) {
        line += u"; не загружались заново (сбор прерван): планов "_s + QString::number(plansNotRetried) +
                u", страниц результатов поиска "_s + QString::number(pagesNotRetried);
    }
    return line;
}

}  // namespace harvest
