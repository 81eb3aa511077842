#pragma once

#include <QString>

// The request groups that both plan extractions send for one plan. Each group
// runs inside the run's RetryLoop: a failed request anywhere in it repeats the
// whole group, and after the last failed attempt the group's text stays empty.
// RunStopped and fatal failures pass through untouched.
namespace harvest {

class RunContext;

// The log prefix of the extractions' paced requests.
extern const QString kPlanLogPrefix;

// A link from a page: the portal base address is put in front of it when it
// begins with "/".
QString portalLink(const RunContext& run, const QString& link);

// Group A: the plan page, PacedFetch of the plan link itself.
QString fetchPlanPage(RunContext& run, const QString& planLink, const QString& keyPhrase);

// Group B: PacedFetch of the print form's address; once it is loaded, its
// undecoded body is saved as a copy named after copyValue (see
// PrintFormCopyName) in the run's folder, and the decoded text is returned. A
// copy that cannot be written is one log line naming the file and the reason;
// the text is returned all the same.
QString fetchPrintForm(RunContext& run, const QString& address, const QString& copyValue, const QString& keyPhrase);

// Group C: PacedFetch of the customer link, then the registration card, whose
// link follows "УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ" on the customer page, with
// FetchPage alone. Returns the card. An empty customer link or card link sends
// no request: one log line says so and the card stays empty. When the run
// reuses pages, a customer page or card that an earlier plan of the run loaded
// (its whole group completed) is taken from the run's loaded pages with a log
// line of its own instead of a request; a card whose customer page was reused
// is then requested paced.
QString fetchCustomerCard(RunContext& run, const QString& customerLink, const QString& planLink,
                          const QString& keyPhrase);

// The customer link of a plan page: the first link target after label.
QString customerLink(const RunContext& run, const QString& planPage, const QString& label);

// Logs that the plan page of planLink holds no print-form reference, so that no
// print form is requested.
void logNoPrintForm(RunContext& run, const QString& planLink);

}  // namespace harvest
