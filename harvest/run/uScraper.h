#pragma once

#include "harvest/run/LogFile.h"
#include "harvest/run/RunFrontEnd.h"
#include "harvest/run/RunJournal.h"
#include "harvest/seam/ControlSnapshot.h"
#include "harvest/seam/RunContext.h"
#include "harvest/seam/RunSettings.h"
#include "harvest/search/PlanLinks.h"
#include "output/PositionsTable.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace harvest {

class HttpClient;
struct TlsContext;

// TScraper is one harvest run: created held, started once with start(), it
// searches the plan registry for every key phrase, walks the plans found,
// writes the positions table and the workbook, and reports to its front end
// through AppendLog, ShowProgress, ToggleBusy and ReportFinish, each carried
// out on the front end's thread while the run waits.
//
// Use: create it with a snapshot of the controls, the settings and a front end
// that outlives it; connect finished() before start(). With free-on-terminate
// set (the default) the object deletes itself (deleteLater) once Execute
// returns; a front end that owns it turns that off and learns of the end from
// finished() or waitForEnd(). hold()/release() pause and resume it at its
// checkpoints; setTerminated() asks it to stop, and a held run that is
// terminated still ends through its cleanup.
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
    TScraper(const TScraper&) = delete;
    TScraper& operator=(const TScraper&) = delete;

    void setFreeOnTerminate(bool free);

    // Pause and resume at the next checkpoint; never inside a report.
    void hold();
    void release();
    bool isHeld() const;

    // Sets the termination flag, releases a held run and cuts short a request
    // in flight.
    void setTerminated();
    bool isTerminated() const override;
    // Terminate (the program is closing); like a stop, it also cuts short a
    // request in flight, so that the run reaches its cleanup promptly.
    void abandon();

    // Valid once the run has ended.
    End runEnd() const;
    // The last outcome text the run reported ("ok", or a text holding "ERROR").
    QString finalResult() const;

    // Waits until the run has ended (cleanup done, log saved) and finished() has
    // been emitted, at most timeout; true when it has. Synchronises through
    // standard primitives, so a thread checker sees everything the run did
    // before it; QThread::wait() may follow to wait for the thread itself.
    bool waitForEnd(std::chrono::milliseconds timeout) const;

    // Makes the run the continuation of the interrupted run that state
    // describes (its journal read with resumableRun); call before start(). The
    // controls given are the interrupted run's inputs. The table is cut back to
    // the last finished plan and written on; finished key phrases and plans are
    // passed over with a log line each.
    void continueFrom(JournalState state);

    // Replaces the plan walk's handlers; call before start().
    void setPlanHandlers(PlanHandler purchasePlan, PlanHandler planSchedule);

    // A step of a completed run after its table is closed and before its
    // workbook is made (a comparison with an earlier table): given the run's
    // folder, the table's file name and the run's log, it returns the name of
    // a changes file in that folder for the workbook's second sheet, or an
    // empty text. A failure it raises ends the run as failed, without a
    // workbook. Call before start().
    using TableStep =
        std::function<QString(const QString& folder, const QString& tableFileName, const output::LogSink& log)>;
    void setTableStep(TableStep step);

    // Whether the log file holds the whole log of the run; valid once the run
    // has ended. A log that could not be written completely is not saved.
    bool logSaved() const;

    // Connections the run's client opened (TLS handshakes with an https portal);
    // valid once the run has ended.
    long connectionsMade() const;

    // How the run judged itself at its end (its summary and report file).
    struct Check {
        bool planWalkReached = false;  // the summary was logged
        int warnings = 0;
        bool dataMissing = false;  // requests failed for good: data asked for is missing
        int lines = 0;             // position lines this run wrote
        QString reportFile;        // the report's file name (in the run's folder); empty when not written
    };
    // Valid once the run has ended.
    Check check() const;

protected:
    void run() override;

private:
    End Execute();
    End runSteps();
    void prepare();
    void harvestKeyPhrases();
    void openTableAndJournal();
    QString resumeLine() const;
    void harvestKeyPhrase(int keyLine, const QString& keyPhrase);
    void walkPlans(int keyLine, const QString& keyPhrase);
    void walkPlan(int keyLine, RunJournal::PlanKind kind, const QString& link, const QString& keyPhrase);
    void cleanup(End& end);
    void recordEnd(End& end);
    // The summary in the log (when the run reached the plan walk) and the report file.
    void concludeRun(End end);
    void reportRunFailure(const QString& message);
    void markEnded(End end);
    void publishEnd();

    // The reporting operations, carried out on the front end's thread.
    void AppendLog();
    void ShowProgress();
    void ToggleBusy();
    void ReportFinish();
    // Adds a line to the front end's log and to the log file.
    void addLogLine(const QString& line);

    // Request primitives.
    void WaitInterval();
    // A checkpoint of pause: waits while the run is held and not terminated.
    void holdPoint();
    // Sleeps up to duration; returns early when the run is terminated.
    void sleepUnlessTerminated(std::chrono::milliseconds duration);

    // RunContext
    QString PacedFetch(const QString& url, const QString& logPrefix) override;
    QString FetchPage(const QString& url) override;
    const QByteArray& lastBody() const override;
    long lastStatus() const override;
    void AppendLog(const QString& message) override;
    void reportResult(const QString& text) override;
    void stepProgress() override;
    output::PositionsTable& table() override;
    void setPositionsWritten() override;
    const ControlSnapshot& controls() const override;
    const RunSettings& settings() const override;
    LoadedPages& loadedPages() override;
    RunCounters& counters() override;
    void pauseAfterFailure() override;

    // Fixed at creation.
    const ControlSnapshot m_controls;
    const RunSettings m_settings;
    RunFrontEnd& m_frontEnd;
    PlanHandler m_purchasePlan;
    PlanHandler m_planSchedule;
    TableStep m_tableStep;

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
    LoadedPages m_loadedPages;
    bool PositionsWritten = false;
    output::PositionsTable m_table;
    std::optional<JournalState> m_resume;  // set for a continuation
    std::unique_ptr<RunJournal> m_journal;
    RunLogFile m_logFile;     // written as the run goes
    bool m_logSaved = false;  // set by the last ToggleBusy
    int m_planLines = 0;      // lines the plan being walked has written
    RunCounters m_counters;
    QDateTime m_started;

    // Pause and stop, shared with the front end's thread.
    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_held = false;  // guarded by m_gateMutex
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_freeOnTerminate{true};

    // The end, published once the run body has returned.
    mutable std::mutex m_endMutex;
    mutable std::condition_variable m_endReached;
    bool m_ended = false;  // finished() emitted; guarded by m_endMutex, as are the three below
    End m_end = End::NotEnded;
    QString m_result;
    bool m_endLogSaved = false;
    long m_connections = 0;
    Check m_check;
};

}  // namespace harvest
