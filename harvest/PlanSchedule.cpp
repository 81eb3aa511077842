#include "harvest/PlanSchedule.h"

#include "harvest/RunContext.h"

// Not built yet: the plan-schedule extraction arrives with the positions work.
void ExtractPlanSchedule(RunContext& run, const QString& link, const QString& keyPhrase)
{
    Q_UNUSED(run);
    Q_UNUSED(link);
    Q_UNUSED(keyPhrase);
}
