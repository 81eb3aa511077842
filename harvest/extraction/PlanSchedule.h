#pragma once

#include <QString>

namespace harvest {

class RunContext;

// Fetches one plan-schedule (a link holding "plan-number=") and writes a line
// of the positions table for each of its positions and further codes.
void ExtractPlanSchedule(RunContext& run, const QString& link, const QString& keyPhrase);

}  // namespace harvest
