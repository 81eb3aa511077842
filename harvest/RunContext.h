#pragma once

#include "harvest/ControlSnapshot.h"
#include "harvest/RunSettings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <thread>

namespace output {
class PositionsTable;
}

// What the registry search and the plan extractions use of the run. TScraper
// implements it; tests implement it with fetchers that serve fixed pages.
class RunContext {
public:
    virtual ~RunContext() = default;

    // The paced request: WaitInterval, log prefix + url, FetchPage, checkpoint.
    // Raises platform::Failure when the request fails, RunStopped when the run
    // is terminated at a checkpoint.
    virtual QString PacedFetch(const QString& url, const QString& logPrefix) = 0;
    // The plain request: no wait, no log line, no checkpoint.
    virtual QString FetchPage(const QString& url) = 0;
    // The undecoded body of the last response, and its status code (0 when none).
    virtual const QByteArray& LastBody() const = 0;
    virtual long LastStatus() const = 0;

    // Runs block at most 11 times until an attempt completes without a failure;
    // each failed attempt reports "ERROR " + keyPhrase + ": " + message and
    // pauses. RunStopped passes through.
    virtual void RetryLoop(const QString& keyPhrase, const std::function<void()>& block) = 0;

    // Sets LogMessageText and runs AppendLog.
    virtual void AppendLog(const QString& message) = 0;
    // Sets result and runs ReportFinish ("Ошибка: " + result when it holds "ERROR").
    virtual void ReportResult(const QString& result) = 0;
    // ProgressBarPosition += 1, then ShowProgress.
    virtual void StepProgress() = 0;

    virtual output::PositionsTable& Table() = 0;
    // Sets PositionsWritten.
    virtual void SetPositionsWritten() = 0;

    virtual const ControlSnapshot& Controls() const = 0;
    virtual const RunSettings& Settings() const = 0;

    // The pause after a failed request that will be repeated (Settings().retryPauseMs).
    // The run cuts it short when it is terminated; its next checkpoint then ends it.
    virtual void PauseAfterFailure()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(Settings().retryPauseMs));
    }
};
