#pragma once

#include <QString>

namespace harvest {

class PlanLinks;
class RunContext;

// The registry search for one key phrase: requests every result page with the
// operator's filters, collects the unique plan links into planLinks (emptied by
// the caller), and logs the counts. A failed page, the first one included, is
// requested again after a pause, at most kPageAttempts times in all, and then
// the search ends with what was collected; a paginator that points back to a page
// already requested ends the search. A page answered with status 434 reports
// the maintenance text and raises PortalUnderMaintenance; RunStopped passes
// through.
void searchKeyPhrase(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks);

// How many times one result page is requested before the search gives it up.
inline constexpr int kPageAttempts = 11;

}  // namespace harvest
