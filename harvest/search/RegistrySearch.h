#pragma once

#include <QString>

namespace harvest {

class PlanLinks;
class RunContext;

// The registry search for one key phrase: requests every result page with the
// operator's filters, collects the unique plan links into planLinks (emptied by
// the caller), and logs the counts. Each result page, the first one included,
// is requested inside the run's retry block (RetryLoop: kBlockAttempts attempts
// with a pause after each failure); a page given up on ends the search with
// what was collected. A paginator that points back to a page already requested
// ends the search. A page answered with status 434 reports the maintenance
// text and raises PortalUnderMaintenance; RunStopped and fatal failures pass
// through.
void searchKeyPhrase(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks);

}  // namespace harvest
