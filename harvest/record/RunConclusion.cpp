#include "harvest/record/RunConclusion.h"

#include "harvest/record/RunReview.h"
#include "platform/Tick.h"

using namespace Qt::StringLiterals;

namespace harvest {

RunCheck concludeRun(const RunCounters& counters, const RunReportHeader& header, const QString& folder,
                     const std::function<void(const QString&)>& log)
{
    RunCheck check;
    const RunReview review = reviewRun(counters);
    check.planWalkReached = counters.planWalkReached();
    check.warnings = static_cast<int>(review.warnings.size());
    check.dataMissing = review.dataMissing();
    check.lines = counters.lines();
    if (check.planWalkReached) {
        for (const QString& line : summaryLines(counters, review))
            log(line);
    }

    const QString name = reportFileName(platform::signedTickCount());
    const platform::Outcome<> written = writeRunReport(folder + name, runReportJson(header, counters, review));
    if (written)
        check.reportFile = name;
    if (check.planWalkReached) {
        if (written)
            log(u"Отчет о сборе записан в "_s + name);
        else
            log(u"Не удалось записать отчет о сборе в файл "_s + folder + name + u": "_s + written.error());
    } else if (!written) {
        qWarning("plan-harvester: the run report could not be written: %s", qUtf8Printable(written.error()));
    }
    return check;
}

}  // namespace harvest
