#pragma once

#include "harvest/ControlSnapshot.h"
#include "harvest/PlanLinks.h"
#include "harvest/RunContext.h"
#include "harvest/RunFrontEnd.h"
#include "harvest/RunSettings.h"
#include "output/PositionsTable.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class HttpClient;
struct TlsContext;

// TScraper is one harvest run: created held, started once with start(), it
// searches the plan registry for every key phrase, walks the plans found,
// writes the positions table and the workbook, and reports to its front end
// through AppendLog, ShowProgress, ToggleBusy and ReportFinish, each carried
// out on the front end's thread while the run waits.
//
// Use: create it with a snapshot of the controls, the settings and a front end
// that outlives it; connect finished() before start(). With FreeOnTerminate set
// (the default) the object deletes itself (deleteLater) once Execute returns,
// so hold it in a QPointer. Hold()/Release() pause and resume it at its
// checkpoints; Terminate() asks it to stop, and a held run that is terminated
// still ends through its cleanup.
class TScraper : public QThread, private RunContext {
    Q_OBJECT

public:
    // How the run ended.
    enum class End { NotEnded, Completed, Failed, Stopped, Maintenance };

    // What the plan walk does with a link: ExtractPurchasePlan for "guid=" and
    // ExtractPlanSchedule for "plan-number=" unless replaced (tests, benchmarks).
    using PlanHandler = std::function<void(RunContext& run, const QString& link, const QString& keyPhrase)>;

    TScraper(ControlSnapshot controls, RunSettings settings, RunFrontEnd& frontEnd, QObject* parent = nullptr);
    ~TScraper() override;

    void SetFreeOnTerminate(bool free);

    // Pause and resume at the next checkpoint; never inside a report.
    void Hold();
    void Release();
    bool IsHeld() const;

    // Sets the termination flag and releases a held run.
    void Terminate();
    bool IsTerminated() const;
    // Terminate, and also cut short a request in flight, so that the run reaches
    // its cleanup promptly (the program is closing).
    void Abandon();

    // Valid once finished() has been emitted.
    End RunEnd() const;
    QString Result() const;

    // Waits until the run has ended (cleanup done, log saved) and finished() has
    // been emitted, at most timeout; true when it has. Synchronises through
    // standard primitives, so a thread checker sees everything the run did
    // before it; QThread::wait() may follow to wait for the thread itself.
    bool WaitForEnd(std::chrono::milliseconds timeout) const;

    // Replaces the plan walk's handlers; call before start().
    void SetPlanHandlers(PlanHandler purchasePlan, PlanHandler planSchedule);

    // Connections the run's client opened (TLS handshakes with an https portal);
    // valid once the run has ended.
    long ConnectionsMade() const;

protected:
    void run() override;

private:
    End Execute();
    End RunSteps();
    bool Prepare();
    void HarvestKeyPhrases();
    void HarvestKeyPhrase(const QString& keyPhrase);
    void WalkPlans(const QString& keyPhrase);
    void Cleanup(End& end);
    void ReportRunFailure(const QString& message);
    void MarkEnded(End end);
    void PublishEnd();

    // The reporting operations, carried out on the front end's thread.
    void AppendLog();
    void ShowProgress();
    void ToggleBusy();
    void ReportFinish();

    // Request primitives.
    void WaitInterval();
    // A checkpoint of pause: waits while the run is held and not terminated.
    void HoldPoint();
    // Sleeps up to duration; returns early when the run is terminated.
    void SleepUnlessTerminated(std::chrono::milliseconds duration);

    // RunContext
    QString PacedFetch(const QString& url, const QString& logPrefix) override;
    QString FetchPage(const QString& url) override;
    const QByteArray& LastBody() const override;
    long LastStatus() const override;
    void RetryLoop(const QString& keyPhrase, const std::function<void()>& block) override;
    void AppendLog(const QString& message) override;
    void ReportResult(const QString& result) override;
    void StepProgress() override;
    output::PositionsTable& Table() override;
    void SetPositionsWritten() override;
    const ControlSnapshot& Controls() const override;
    const RunSettings& Settings() const override;
    void PauseAfterFailure() override;

    // Fixed at creation.
    const ControlSnapshot m_controls;
    const RunSettings m_settings;
    RunFrontEnd& m_frontEnd;
    PlanHandler m_purchasePlan;
    PlanHandler m_planSchedule;

    // The run's fields; used on the run's thread only (and by the reports,
    // which run while the run waits).
    std::unique_ptr<HttpClient> localhttp;
    std::unique_ptr<TlsContext> sslcontext;
    QString result;
    QString LogMessageText;
    bool CursorHourGlass = false;
    qint32 ProgressBarPosition = 0;
    qint32 ProgressBarMax = 0;
    quint32 LastRequestTick = 0;
    bool m_requestDone = false;  // a paced request has returned: pacing applies
    PlanLinks m_planLinks;       // PlanLinks
    bool PositionsWritten = false;
    output::PositionsTable m_table;

    // Pause and stop, shared with the front end's thread.
    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_held = false;  // guarded by m_gateMutex
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_abandoned{false};
    std::atomic<bool> m_freeOnTerminate{true};

    // The end, published once the run body has returned.
    mutable std::mutex m_endMutex;
    mutable std::condition_variable m_endReached;
    bool m_ended = false;  // finished() emitted; guarded by m_endMutex, as are the three below
    End m_end = End::NotEnded;
    QString m_result;
    long m_connections = 0;
};
