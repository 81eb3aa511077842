#pragma once

#include <QString>

#include <functional>

namespace harvest {

class RunContext;

// How many times a request block is tried: the first attempt and ten more.
inline constexpr int kBlockAttempts = 11;

// Runs block until an attempt completes without a transient platform::Failure
// (a failed request), at most kBlockAttempts times. Each failed attempt is reported through the run as
// "ERROR " + keyPhrase + ": " + the failure's message and followed by the run's
// pause after a failure; a stop seen after that pause ends the run
// (RunStopped). After the last failed attempt the caller goes on with whatever
// the block left; the result says whether an attempt completed. An
// unrepeatable failure (a body over the size limit) is reported and counted
// the same way but ends the block at once, without a pause. Failed attempts
// and repeats are counted in the run's counters. The run's own ends
// (RunStopped, PortalUnderMaintenance), fatal failures (a certificate that does
// not verify, a file that cannot be written) and anything else pass through
// untouched: they are never tried again.
// attempts, when given, receives the number of attempts made.
bool RetryLoop(RunContext& run, const QString& keyPhrase, const std::function<void()>& block, int* attempts = nullptr);

}  // namespace harvest
