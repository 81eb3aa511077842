#pragma once

#include "harvest/uScraper.h"

// The exit status of plan-harvester-cli.
namespace cli {

enum ExitStatus : int {
    kCompleted = 0,
    kFailed = 1,       // the "ERROR_" end
    kUsage = 2,        // wrong usage, with a message on standard error
    kMaintenance = 3,  // the portal is under maintenance
    kStopped = 130,    // Ctrl+C or SIGTERM
};

// The status for how a run ended. A run that never reached its end counts as failed.
constexpr int ExitStatusFor(TScraper::End end)
{
    switch (end) {
    case TScraper::End::Completed:
        return kCompleted;
    case TScraper::End::Stopped:
        return kStopped;
    case TScraper::End::Maintenance:
        return kMaintenance;
    case TScraper::End::Failed:
    case TScraper::End::NotEnded:
        break;
    }
    return kFailed;
}

}  // namespace cli
