#pragma once

#include <QString>

namespace harvest {

// What a continuation fetched again of what the run before it lost: plans
// whose request blocks failed for good and result pages given up on.
struct Recovery {
    int plansLost = 0;        // lost plans the journal named
    int plansRecovered = 0;   // ... fetched again without a loss
    int plansNotRetried = 0;  // ... not fetched again (the continuation ended first)
    int pagesLost = 0;        // result pages the journal named as given up on
    int pagesRecovered = 0;
    int pagesNotRetried = 0;

    // Whether data lost before is still missing without this run knowing it
    // (what this run fetched again and lost, its own counters say).
    bool stillMissing() const { return plansNotRetried > 0 || pagesNotRetried > 0; }
    // The summary's line of it.
    QString summaryLine() const;
};

}  // namespace harvest
