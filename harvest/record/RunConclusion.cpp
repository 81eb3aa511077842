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
    check.dataMissing = review.dataMissing() || (header.recovery && header.recovery->stillMissing());
    check.lines = counters.lines();
    if (check.planWalkReached) {
        for (const QString& line : summaryLines(counters, review, header.recovery))
            log(line);
    }

    const qint32 tick = platform::signedTickCount();
    const platform::Outcome<QString> written = writeRunReport(folder, tick, runReportJson(header, counters, review));
    if (written) {
        check.reportFile = written.value();
        // Said only once the report is whole under its name.
        if (check.planWalkReached)
            log(u"Отчет о сборе записан в "_s + written.value());
    } else {
        // Said also by a run that ended before its plan walk: a report that is
        // missing is a failure of the run (README, "The run report").
        log(u"Отчет о сборе не записан: не удалось записать файл "_s + folder + reportFileName(tick) + u": "_s +
            written.error());
    }
    return check;
}

}  // namespace harvest
