#pragma once

#include "harvest/record/RunReportFile.h"
#include "harvest/seam/RunCounters.h"

#include <QString>

#include <functional>

namespace harvest {

// How a run judged itself at its end (its summary and report file).
struct RunCheck {
    bool planWalkReached = false;  // the summary was logged
    int warnings = 0;
    bool dataMissing = false;  // requests failed for good: data asked for is missing
    int lines = 0;             // position lines this run wrote
    QString reportFile;        // the report's file name (in the run's folder); empty when not written
};

// Concludes a run at its end, however it ended: reviews its counters, logs the
// summary (one line per key phrase, one per warning, the verdict) when the run
// reached its plan walk, writes the report file "report-<tick>.json" into
// folder and logs its name, or why it could not be written. A run that ended
// before its plan walk logs nothing; a report it could not write is said on
// standard error. log adds one timestamped line to the run's log.
RunCheck concludeRun(const RunCounters& counters, const RunReportHeader& header, const QString& folder,
                     const std::function<void(const QString&)>& log);

}  // namespace harvest
