#pragma once

#include "harvest/run/uScraper.h"

// The exit status of plan-harvester-cli.
namespace cli {

enum ExitStatus : int {
    kCompleted = 0,
    kFailed = 1,       // the "ERROR_" end
    kUsage = 2,        // wrong usage, with a message on standard error
    kMaintenance = 3,  // the portal is under maintenance
    kDataMissing = 4,  // completed, data missing (with --strict also: completed with warnings)
    kStopped = 130,    // Ctrl+C or SIGTERM
};

// The status for how a run ended. A run that never reached its end counts as
// failed. A completed run whose requests failed for good is no success: data
// it was asked for is missing; with strict, neither is one that warned.
constexpr int exitStatusFor(harvest::TScraper::End end, const harvest::TScraper::Check& check = {}, bool strict = false)
{
    switch (end) {
        case harvest::TScraper::End::Completed:
            if (check.dataMissing || (strict && check.warnings > 0))
                return kDataMissing;
            return kCompleted;
        case harvest::TScraper::End::Stopped:
            return kStopped;
        case harvest::TScraper::End::Maintenance:
            return kMaintenance;
        case harvest::TScraper::End::Failed:
        case harvest::TScraper::End::NotEnded:
            break;
    }
    return kFailed;
}

}  // namespace cli
