#pragma once

#include "harvest/seam/ControlSnapshot.h"

#include <QString>

// "The last harvest of this key list": the earlier table in an output folder
// that a new harvest is compared with when no table is named.
namespace harvest {

// The largest report file that is read when looking for it; a report is a few
// hundred bytes a plan, so anything larger is no report of this program.
inline constexpr qint64 kReportReadLimit = qint64(16) * 1024 * 1024;

// Whether two runs asked for the same: the same key phrases and subject words
// (each list trimmed line by line, blank lines left out, in order) and the same
// filters. The request interval does not count.
bool sameKeyList(const ControlSnapshot& a, const ControlSnapshot& b);

// The file name (without the folder) of the last harvest in folder that is
// comparable with a run of inputs against portal; empty when there is none.
// A harvest is one report file "report-<tick>.json" of folder, a regular file
// of at most kReportReadLimit bytes that reads as this program's report and
// says:
//   - "end" "completed" and "dataMissing" false (a stopped, failed or
//     incomplete run is never chosen);
//   - the same portal address and sameKeyList inputs;
//   - a table "data<tick>.csv" that is a regular file of folder (not a link)
//     and is not exceptTable (the new run's own table).
// Of these, the one whose report has the latest "ended" time is chosen.
// Anything else in the folder, reports that cannot be read included, is
// passed over.
QString lastComparableHarvest(const QString& folder, const ControlSnapshot& inputs, const QString& portal,
                              const QString& exceptTable = {});

}  // namespace harvest
