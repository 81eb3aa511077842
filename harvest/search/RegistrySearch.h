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
// ends the search, and so does one that offers more pages than the first
// page's count fills (ceil(count / entries of the first page, or 500 when it
// listed none) and one more; 200 pages when it gave no count), with a log line
// that says so. A page with neither the count nor
// the no-results text is counted as unrecognised (a warning of the run's
// summary). A page answered with status 434 reports the maintenance
// text and raises PortalUnderMaintenance; RunStopped and fatal failures pass
// through.
void searchKeyPhrase(RunContext& run, const QString& keyPhrase, PlanLinks& planLinks);

}  // namespace harvest
