#pragma once

#include "harvest/connection/Connection.h"
#include "harvest/frontend/RunFrontEnd.h"
#include "harvest/record/Continuation.h"
#include "harvest/record/LogFile.h"
#include "harvest/record/RunConclusion.h"
#include "harvest/record/RunEnd.h"
#include "harvest/record/RunJournal.h"
#include "harvest/run/RunEndNotice.h"
#include "harvest/run/RunGate.h"
#include "harvest/seam/ControlSnapshot.h"
#include "harvest/seam/RunContext.h"
#include "harvest/seam/RunSettings.h"
#include "harvest/search/PlanLinks.h"
#include "output/ChangesFile.h"
#include "output/LogSink.h"
#include "output/PositionsTable.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace harvest {

// TScraper is one harvest run: created held, started once with start(), it
// searches the plan registry for every key phrase, walks the plans found,
// writes the positions table and the workbook, and reports to its front end
// through AppendLog, ShowProgress, ToggleBusy and ReportFinish, each carried
// out on the front end's thread while the run waits. It keeps the order of
// the run's steps and its state; the connection, the run's files and its
// pause and stop gate are rooms of their own.
//
// Use: create it with a snapshot of the controls, the settings and a front end
// that outlives it; connect finished() before start(). With free-on-terminate
// set (the default) the object deletes itself (deleteLater) once Execute
// returns; a front end that owns it turns that off and learns of the end from
// finished() or waitForEnd(). hold()/release() pause and resume it at its
// checkpoints; setTerminated() stops it (a request in flight is cut short),
// and a held run that is terminated still ends through its cleanup.
class TScraper : public QThread, private RunContext {
    Q_OBJECT

public:
    using End = RunEnd;
    using Check = RunCheck;

    // What the plan walk does with a link: ExtractPurchasePlan for "guid=" and
    // ExtractPlanSchedule for "plan-number=" unless replaced (tests, benchmarks).
    using PlanHandler = std::function<void(RunContext& run, const QString& link, const QString& keyPhrase)>;

    TScraper(ControlSnapshot controls, RunSettings settings, RunFrontEnd& frontEnd, QObject* parent = nullptr);
    ~TScraper() override;
    TScraper(const TScraper&) = delete;
    TScraper& operator=(const TScraper&) = delete;

    void setFreeOnTerminate(bool free) { m_freeOnTerminate.store(free); }

    // Pause and resume at the next checkpoint; never inside a report.
    void hold() { m_gate.hold(); }
    void release() { m_gate.release(); }
    bool isHeld() const { return m_gate.isHeld(); }

    // Sets the termination flag, releases a held run and cuts short a request
    // in flight.
    void setTerminated() { m_gate.terminate(); }
    bool isTerminated() const override { return m_gate.isTerminated(); }

    // Valid once the run has ended.
    End runEnd() const { return m_endNotice.facts().end; }
    // The last outcome text the run reported ("ok", or a text holding "ERROR").
    QString finalResult() const { return m_endNotice.facts().result; }
    // Whether the log file holds the whole log of the run. A log that could
    // not be written completely is not saved.
    bool logSaved() const { return m_endNotice.facts().logSaved; }
    // Connections the run's client opened (TLS handshakes with an https portal).
    long connectionsMade() const { return m_endNotice.facts().connections; }
    // How the run judged itself at its end (its summary and report file).
    Check check() const { return m_endNotice.facts().check; }

    // Waits until the run has ended (cleanup done, log saved) and finished() has
    // been emitted, at most timeout; true when it has. QThread::wait() may
    // follow to wait for the thread itself.
    bool waitForEnd(std::chrono::milliseconds timeout) const { return m_endNotice.waitFor(timeout); }

    // Makes the run the continuation of the interrupted run that state
    // describes (its journal read with resumableRun); call before start(). The
    // controls given are the interrupted run's inputs.
    void continueFrom(JournalState state) { m_continuation.emplace(std::move(state)); }

    // Replaces the plan walk's handlers; call before start().
    void setPlanHandlers(PlanHandler purchasePlan, PlanHandler planSchedule)
    {
        m_purchasePlan = std::move(purchasePlan);
        m_planSchedule = std::move(planSchedule);
    }

    // A step of a completed run after its table is closed and before its
    // workbook is made (a comparison with an earlier table): given the run's
    // folder, the table's file name, the links of the plans whose data is
    // missing (requests that failed for good) and the run's log, it returns
    // what the comparison gave (its changes file, in that folder, goes to the
    // workbook's second sheet and the summary to the report), or nothing. A
    // failure it raises ends the run as failed, without a workbook. Call
    // before start().
    using TableStep = std::function<std::optional<output::ComparisonSummary>(
        const QString& folder, const QString& tableFileName, const QStringList& plansMissingData,
        const output::LogSink& log)>;
    void setTableStep(TableStep step) { m_tableStep = std::move(step); }

protected:
    void run() override;

private:
    End Execute();
    End runSteps();
    void prepare();
    void harvestKeyPhrases();
    void finishCompletedRun();
    void openTableAndJournal();
    void harvestKeyPhrase(int keyLine, const QString& keyPhrase);
    void walkPlans(int keyLine, const QString& keyPhrase);
    void retryLostPlans(int keyLine, const QString& keyPhrase);
    void walkLostPlans(int keyLine, const QString& keyPhrase, const QStringList& walked);
    void walkPlan(int keyLine, PlanKind kind, const QString& link, const QString& keyPhrase);
    void cleanup(End& end);
    void recordEnd(End& end);
    void concludeRun(End end);
    void reportRunFailure(const QString& message);
    output::LogSink logSink();

    // The reporting operations, carried out on the front end's thread.
    void AppendLog();
    void ShowProgress();
    void ToggleBusy();
    void ReportFinish();
    // Adds a line to the log file and to the front end's log.
    void addLogLine(const QString& line);

    // Request primitives.
    void WaitInterval();

    // RunContext
    QString PacedFetch(const QString& url, const QString& logPrefix) override;
    QString FetchPage(const QString& url) override;
    const QByteArray& lastBody() const override;
    long lastStatus() const override { return localhttp ? localhttp->status() : 0; }
    void AppendLog(const QString& message) override;
    void reportResult(const QString& text) override;
    void stepProgress() override;
    output::PositionsTable& table() override { return m_table; }
    void setPositionsWritten() override;
    const ControlSnapshot& controls() const override { return m_controls; }
    const RunSettings& settings() const override { return m_settings; }
    LoadedPages& loadedPages() override { return m_loadedPages; }
    RunCounters& counters() override { return m_counters; }
    void pauseAfterFailure() override;

    // Fixed at creation.
    const ControlSnapshot m_controls;
    const RunSettings m_settings;
    RunFrontEnd& m_frontEnd;
    PlanHandler m_purchasePlan;
    PlanHandler m_planSchedule;
    TableStep m_tableStep;
    std::optional<Continuation> m_continuation;  // set for a continuation

    // The run's fields; used on the run's thread only (and by the reports,
    // which run while the run waits).
    std::unique_ptr<HttpClient> localhttp;
    std::unique_ptr<TlsContext> sslcontext;
    QString result;
    QString LogMessageText;
    bool CursorHourGlass = false;
    qint32 ProgressBarPosition = 0;
    qint32 ProgressBarMax = 0;
    PlanLinks m_planLinks;  // PlanLinks
    LoadedPages m_loadedPages;
    bool PositionsWritten = false;
    output::PositionsTable m_table;
    std::unique_ptr<RunJournal> m_journal;
    std::shared_ptr<platform::FileLock> m_tableLock;  // a new run's lock on its table
    RunLogFile m_logFile;                             // written as the run goes
    bool m_logSaved = false;                          // set by the last ToggleBusy
    int m_planLines = 0;                              // lines the plan being walked has written
    RunCounters m_counters;
    QDateTime m_started;
    long m_connections = 0;  // read from the client before it is released
    Check m_check;
    std::optional<output::ComparisonSummary> m_comparison;  // set by the table step

    // Shared with the front end's thread.
    RunGate m_gate;
    std::atomic<bool> m_freeOnTerminate{true};
    RunEndNotice m_endNotice;
};

}  // namespace harvest
