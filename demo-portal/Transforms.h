#pragma once

#include <string>

namespace portal {

// Which page a body is, so that a transform can find the table it changes.
enum class PageKind {
    Search,
    PurchasePlan,
    PurchasePrintForm,
    PlanSchedule,
    PlanSchedulePrintForm,
    Customer,
    Card,
    Other
};

// Applies the body transforms (Transform bits of Faults.h) to a page:
// - no markers: every marker the harvesting tool looks for is altered (a colon
//   before the closing tag, a renamed class, a reworded label);
// - open row: the first "</tr>" of the positions table (print forms) or of the
//   page is removed, and in a purchase-plan print form also the last "</tr>" of
//   the small-business table;
// - huge colspan: the first colspan of the positions table (or of the page)
//   becomes 2147483647, or the first cell gets one;
// - hide entry: the last entry block of a search result page loses its class
//   ("search-registry-entry-block" becomes "search-registry-entry-hidden"), so
//   that the page lists one entry fewer than its count says;
// - bad UTF-8: malformed sequences right after the body's opening tag and before
//   a tag in the middle of the page.
std::string applyTransforms(std::string body, unsigned transforms, PageKind kind);

}  // namespace portal
