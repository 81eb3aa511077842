#pragma once

#include <QString>

namespace harvest {

class PlanLinks;
class RunContext;

// The registry search for one key phrase: requests every result page with the
// operator's filters, collects the unique plan links into planLinks (emptied by
// the caller), and logs the counts. A failed first page ends the search with
// what was collected; a failed later page is requested again after a pause, at
// most kPageAttempts times in all; a paginator that points back to a page
// already requested ends the search. A page answered with status 434 reports
// the maintenance text and raises PortalUnderMaintenance; RunStopped passes
// through.
void searchKeyPhrase(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks);

// How many times one later result page is requested before the search gives it up.
inline constexpr int kPageAttempts = 11;

}  // namespace harvest
