#include "harvest/seam/RetryLoop.h"

#include "harvest/seam/RunContext.h"
#include "harvest/seam/RunEvents.h"
#include "platform/Failure.h"

using namespace Qt::StringLiterals;

namespace harvest {

bool RetryLoop(RunContext& run, const QString& keyPhrase, const std::function<void()>& block, int* attempts)
{
    for (int attempt = 1; attempt <= kBlockAttempts; ++attempt) {
        if (attempts != nullptr)
            *attempts = attempt;
        try {
            block();
            return true;
        } catch (const platform::Failure& failure) {
            // Only a request that may go through when sent again is repeated;
            // one that would fail the same way again gives the block up at once.
            if (!failure.isTransient() && !failure.isUnrepeatable())
                throw;
            run.reportResult(u"ERROR "_s + keyPhrase + u": "_s + failure.message());
            if (failure.isUnrepeatable()) {
                run.counters().attemptFailed();
                return false;
            }
        }
        run.counters().attemptFailed();
        run.pauseAfterFailure();
        // The pause is a wait: a stop during it ends the run at once.
        if (run.isTerminated())
            throw RunStopped{};
        if (attempt < kBlockAttempts)
            run.counters().retry();
    }
    return false;
}

}  // namespace harvest
