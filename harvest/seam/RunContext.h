#pragma once

#include "harvest/seam/ControlSnapshot.h"
#include "harvest/seam/LoadedPages.h"
#include "harvest/seam/RunCounters.h"
#include "harvest/seam/RunSettings.h"

#include <QByteArray>
#include <QString>

namespace output {
class PositionsTable;
}

namespace harvest {

// What the registry search and the plan extractions use of the run: its
// requests, its reports, its table, its inputs and its stop flag. TScraper
// implements it; tests implement it with a fake that serves fixed pages.
// Retrying is built on these operations (RetryLoop.h), not part of them.
class RunContext {
public:
    virtual ~RunContext() = default;

    // The paced request: the pacing wait, the log line logPrefix + url, the
    // request, the checkpoint. Raises platform::Failure when the request fails,
    // RunStopped when the run is terminated at a checkpoint.
    virtual QString PacedFetch(const QString& url, const QString& logPrefix) = 0;
    // The plain request: no wait, no log line, no checkpoint.
    virtual QString FetchPage(const QString& url) = 0;
    // The undecoded body of the last response, and its status code (0 when none).
    virtual const QByteArray& lastBody() const = 0;
    virtual long lastStatus() const = 0;

    // Sets LogMessageText and runs AppendLog: one timestamped log line.
    virtual void AppendLog(const QString& message) = 0;
    // Sets result and runs ReportFinish ("Ошибка: " + result when it holds "ERROR").
    virtual void reportResult(const QString& result) = 0;
    // ProgressBarPosition += 1, then ShowProgress.
    virtual void stepProgress() = 0;

    virtual output::PositionsTable& table() = 0;
    // Sets PositionsWritten.
    virtual void setPositionsWritten() = 0;

    virtual const ControlSnapshot& controls() const = 0;
    virtual const RunSettings& settings() const = 0;

    // The customer pages and cards loaded so far in this run, for reuse.
    virtual LoadedPages& loadedPages() = 0;

    // The run's counters, which the search and the extractions feed with what
    // they find (the run itself counts the requests).
    virtual RunCounters& counters() = 0;

    // Whether the run has been asked to stop.
    virtual bool isTerminated() const = 0;
    // The pause after a failed request that will be repeated
    // (settings().retryPauseMs); cut short when the run is terminated.
    virtual void pauseAfterFailure() = 0;
};

}  // namespace harvest
