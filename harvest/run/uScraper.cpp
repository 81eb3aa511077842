#include "harvest/run/uScraper.h"

#include "harvest/extraction/PlanSchedule.h"
#include "harvest/extraction/PurchasePlan.h"
#include "harvest/seam/Pacing.h"
#include "harvest/seam/RunEvents.h"
#include "harvest/search/RegistrySearch.h"
#include "markup/uLib.h"
#include "output/WorkbookExport.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"
#include "platform/LogTimestamp.h"
#include "platform/Tick.h"

#include <openssl/crypto.h>
#include <QDir>
#include <QSet>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

QString logLine(const QString& text)
{
    return platform::logTimestamp() + u": "_s + text;
}

// A failure that the run could not report to its front end (the front end
// itself failed): said on standard error, the only channel left.
void reportUnreportable(const QString& message)
{
    qCritical("plan-harvester: the harvest run could not report a failure: %s", qUtf8Printable(message));
}

// The links of the plans with a request block that failed for good: their
// data is missing from the table, so a comparison leaves them out.
QStringList plansMissingData(const RunCounters& counters)
{
    QStringList links;
    QSet<QString> seen;
    for (const KeyPhraseCounts& key : counters.keyPhrases()) {
        for (const PlanCounts& plan : key.plans) {
            if (!plan.lostGroups.empty() && !seen.contains(plan.link)) {
                seen.insert(plan.link);
                links.append(plan.link);
            }
        }
    }
    return links;
}

}  // namespace

TScraper::TScraper(ControlSnapshot controls, RunSettings settings, RunFrontEnd& frontEnd, QObject* parent)
    : QThread(parent),
      m_controls(std::move(controls)),
      m_settings(std::move(settings)),
      m_frontEnd(frontEnd),
      m_purchasePlan(&ExtractPurchasePlan),
      m_planSchedule(&ExtractPlanSchedule)
{
    // finished() is emitted on the run's thread once Execute has returned; this
    // slot runs there and publishes the end.
    connect(
        this, &QThread::finished, this, [this] { m_endNotice.publish(m_freeOnTerminate.load() ? this : nullptr); },
        Qt::DirectConnection);
}

TScraper::~TScraper()
{
    // Normally the run has ended long before; a run destroyed while it works
    // (the program is closing) is stopped, which cuts a request in flight
    // short, and waited for.
    if (isRunning()) {
        setTerminated();
        wait();
    }
}

// ---- The run body ---------------------------------------------------------

void TScraper::run()
{
    m_started = QDateTime::currentDateTime();
    End end = End::Failed;
    try {
        end = Execute();
    } catch (...) {
        reportUnreportable(platform::currentFailureMessage());
    }
    // The run has released its HTTP client: nothing uses TLS on this thread any
    // more. OpenSSL would free the thread's state from the thread's exit
    // handlers, which run after wait() has returned; a front end that exits
    // right after the run would still hold it at exit.
    OPENSSL_thread_stop();
    m_endNotice.record({end, result, m_logSaved, m_connections, m_check});
}

TScraper::End TScraper::Execute()
{
    End end = End::Failed;
    try {
        // The front end shows the run as busy, its log emptied.
        CursorHourGlass = true;
        ToggleBusy();
        end = runSteps();
    } catch (...) {
        // Only a report that the front end could not carry out gets here; the
        // cleanup still runs, so that the table is closed and the front end
        // unlocked.
        reportUnreportable(platform::currentFailureMessage());
    }
    cleanup(end);
    return end;
}

// The run's own catch: its ends (a stop, the portal's maintenance) and every
// failure that no retry block or search page took end here.
TScraper::End TScraper::runSteps()
{
    bool harvesting = false;
    End end = End::Completed;
    try {
        prepare();
        // A run stopped before it began goes straight to the cleanup.
        if (isTerminated())
            return End::Stopped;
        harvesting = true;
        harvestKeyPhrases();
    } catch (const RunStopped&) {
        return End::Stopped;
    } catch (const PortalUnderMaintenance&) {
        return End::Maintenance;
    } catch (...) {
        reportRunFailure(platform::currentFailureMessage());
        // A run that failed before its harvest began leaves the bar alone.
        if (!harvesting)
            return End::Failed;
        end = End::Failed;
    }
    // The bar goes back to 0 at the end of a harvest that completed or failed.
    ProgressBarPosition = 0;
    ShowProgress();
    return end;
}

void TScraper::prepare()
{
    // The client certificate files are looked up in the working directory.
    Connection connection = openConnection(m_settings, QDir::currentPath(), &m_gate.terminatedFlag(), logSink());
    sslcontext = std::move(connection.sslcontext);
    localhttp = std::move(connection.localhttp);
}

void TScraper::harvestKeyPhrases()
{
    AppendLog(u"Запускаем выгрузку данных по списку ключевых фраз"_s);
    ProgressBarPosition = 0;
    ProgressBarMax = static_cast<qint32>(m_controls.keyLines.size());
    ShowProgress();

    openTableAndJournal();

    // Every line of the key list advances the bar; blank ones are passed over,
    // and so are the key phrases an interrupted run finished.
    const qsizetype lineCount = m_controls.keyLines.size();
    for (qsizetype i = 0; i < lineCount; ++i) {
        stepProgress();
        const QString& line = m_controls.keyLines.at(i);
        if (markup::trimControls(line).isEmpty())
            continue;
        const int keyLine = static_cast<int>(i);
        if (m_continuation && m_continuation->passesOverKeyPhrase(keyLine)) {
            AppendLog(Continuation::keyPhrasePassedOverLine(line));
            continue;
        }
        harvestKeyPhrase(keyLine, line);
    }
    finishCompletedRun();
}

// The run completed: said first, then the table closed, compared with an
// earlier table when asked, and the workbook made.
void TScraper::finishCompletedRun()
{
    reportResult(u"ok"_s);
    m_table.ClosePositionsTable();
    if (m_tableStep)
        m_comparison = m_tableStep(m_settings.folder, m_table.fileName(), plansMissingData(m_counters), logSink());
    const QString changesFileName = m_comparison ? m_comparison->changesFile : QString();
    if (PositionsWritten && m_settings.makeWorkbook) {
        const std::vector<output::CutTableCell> cuts =
            output::ExportWorkbook(m_settings.folder, output::WorkbookSources{m_table.fileName(), changesFileName, {}},
                                   logSink(), m_settings.openWorkbook);
        for (const output::CutTableCell& cut : cuts)
            m_counters.workbookCellCut({cut.line, cut.column, cut.characters});
    }
}

void TScraper::openTableAndJournal()
{
    if (!m_continuation) {
        // The table's name is taken only with its journal's name free.
        const QString folder = m_settings.folder;
        m_table.OpenPositionsTable(m_settings.folder, logSink(), [&folder](const QString& tableFileName) {
            return !platform::nameTaken(folder + RunJournal::fileNameFor(tableFileName));
        });
        // Held for the whole run: a continuation of this table waits for its end.
        platform::Outcome<std::shared_ptr<platform::FileLock>> lock =
            platform::FileLock::take(m_settings.folder + m_table.fileName());
        if (!lock)
            throw platform::Failure(u"Не удалось заблокировать таблицу: "_s + lock.error());
        m_tableLock = std::move(lock).value();
        if (m_settings.keepJournal)
            m_journal = RunJournal::start(m_settings.folder, m_table.fileName(), m_controls, m_settings.portalBase,
                                          m_table.size(), m_table.takeWrittenChecksum());
        return;
    }
    // A continuation: the table is cut back to its last finished plan.
    const JournalState& state = m_continuation->state();
    m_table.continuePositionsTable(m_settings.folder, state.tableFileName, state.tableBytes, logSink());
    if (m_settings.keepJournal)
        m_journal = RunJournal::resume(m_settings.folder, state.tableFileName, m_table.size());
    PositionsWritten = state.linesWritten > 0;
    AppendLog(m_continuation->beginningLine(m_controls.keyLines));
}

void TScraper::harvestKeyPhrase(int keyLine, const QString& keyPhrase)
{
    m_planLinks.clear();
    m_counters.beginKeyPhrase(keyLine, keyPhrase);
    searchKeyPhrase(*this, keyPhrase, m_planLinks);
    m_counters.endSearch();
    if (m_journal)
        m_journal->recordSearched(keyLine, m_planLinks.links());
    if (!m_planLinks.isEmpty())
        AppendLog(u"Начинаем обходить список планов"_s);
    ProgressBarPosition = 0;
    ProgressBarMax = static_cast<qint32>(m_planLinks.size());
    ShowProgress();
    walkPlans(keyLine, keyPhrase);
    AppendLog(u"Обход планов по ключевой фразе <"_s + keyPhrase + u"> завершён."_s);
    m_counters.endKeyPhrase();
    if (m_journal)
        m_journal->recordKeyPhraseDone(keyLine);
}

void TScraper::walkPlans(int keyLine, const QString& keyPhrase)
{
    // The count is taken once; the links are copied so that a handler cannot
    // change what is walked.
    const QStringList links = m_planLinks.links();
    for (const QString& link : links) {
        for (const PlanKind kind : planKindsOfLink(link))
            walkPlan(keyLine, kind, link, keyPhrase);
    }
}

void TScraper::walkPlan(int keyLine, PlanKind kind, const QString& link, const QString& keyPhrase)
{
    const PlanHandler& handler = kind == PlanKind::PurchasePlan ? m_purchasePlan : m_planSchedule;
    if (!handler)
        return;
    if (m_continuation && m_continuation->passesOverPlan(keyLine, kind, link)) {
        stepProgress();
        AppendLog(Continuation::planPassedOverLine(link));
        return;
    }
    m_planLines = 0;
    m_counters.beginPlan(kind, link);
    handler(*this, link, keyPhrase);
    m_counters.endPlan();
    // The plan is finished once its last line is written: on disk before the
    // journal says so.
    if (m_journal) {
        m_table.syncToDisk();
        m_journal->recordPlan(keyLine, kind, link, m_planLines, m_table.size(), m_table.takeWrittenChecksum());
    }
}

void TScraper::cleanup(End& end)
{
    // On every kind of end: the table closed, the end journaled, the run
    // concluded, the client released, the front end unlocked and the log saved.
    try {
        if (m_table.isOpen())
            m_table.ClosePositionsTable();
    } catch (...) {
        reportRunFailure(platform::currentFailureMessage());
        if (end == End::Completed)
            end = End::Failed;
    }
    recordEnd(end);
    // The table is free for a continuation once its journal has its end.
    m_tableLock.reset();
    if (m_continuation)
        m_continuation->releaseTableLock();
    concludeRun(end);
    m_connections = localhttp ? localhttp->connectionsMade() : 0;
    localhttp.reset();
    sslcontext.reset();
    CursorHourGlass = false;
    ToggleBusy();
    m_planLinks.clear();
    m_loadedPages.clear();
}

void TScraper::recordEnd(End& end)
{
    if (!m_journal)
        return;
    try {
        m_journal->recordEnd(runEndName(end));
    } catch (...) {
        reportRunFailure(platform::currentFailureMessage());
        if (end == End::Completed)
            end = End::Failed;
    }
    m_journal.reset();
}

void TScraper::concludeRun(End end)
{
    const RunReportHeader header{
        m_controls, m_settings.portalBase,        m_table.fileName(), m_continuation.has_value(), end, result,
        m_started,  QDateTime::currentDateTime(), m_comparison};
    try {
        m_check = harvest::concludeRun(m_counters, header, m_settings.folder, logSink());
    } catch (...) {
        reportUnreportable(platform::currentFailureMessage());
    }
}

void TScraper::reportRunFailure(const QString& message)
{
    reportResult(u"ERROR_"_s + message);
}

output::LogSink TScraper::logSink()
{
    return [this](const QString& message) { AppendLog(message); };
}

// ---- Reporting operations -------------------------------------------------

void TScraper::AppendLog()
{
    addLogLine(logLine(LogMessageText));
}

void TScraper::addLogLine(const QString& line)
{
    // In the file before it is shown: a line the operator has seen is kept
    // even when the process is killed right after.
    m_logFile.append(line);
    m_frontEnd.invoke([this, &line] { m_frontEnd.addLogLine(line); });
}

void TScraper::ShowProgress()
{
    const qint32 position = ProgressBarPosition;
    const qint32 maximum = ProgressBarMax;
    m_frontEnd.invoke([this, position, maximum] { m_frontEnd.setProgress(position, maximum); });
}

// The log file is written here, on the run's thread, from the first line to
// the last; the front end only shows the lines. A front end that has gone
// away (the window closed) shows nothing, and the file keeps the run's lines.
void TScraper::ToggleBusy()
{
    if (CursorHourGlass) {
        const QString first = logLine(u"Начинаем работу."_s);
        m_logFile.start(m_settings.folder, platform::signedTickCount(), {first});
        m_frontEnd.invoke([this, &first] {
            m_frontEnd.clearLog();
            m_frontEnd.addLogLine(first);
            m_frontEnd.setInputsEnabled(false);
        });
        return;
    }
    // The log as shown may hold lines of the front end's own (pause, stop).
    std::optional<QStringList> shown;
    m_frontEnd.invoke([this, &shown] { shown = m_frontEnd.logLines(); });
    // Saved under the tick of this moment (or the next free one); the last
    // line names the file, and says so only when the file holds the whole log.
    QString saved;
    const platform::Outcome<> finished =
        m_logFile.finish(m_settings.folder, platform::signedTickCount(), shown, [&saved](const QString& name) {
            saved = logLine(u"Работа завершена, лог записан в "_s + name);
            return saved;
        });
    m_logSaved = finished.ok();
    const QString last = finished ? saved
                                  : logLine(u"Работа завершена, лог не записан: не удалось записать файл "_s +
                                            m_logFile.path() + u": "_s + finished.error());
    m_frontEnd.invoke([this, &last] {
        m_frontEnd.addLogLine(last);
        m_frontEnd.setInputsEnabled(true);
    });
}

void TScraper::ReportFinish()
{
    addLogLine(logLine(result.contains(u"ERROR"_s) ? u"Ошибка: "_s + result : u"Сбор данных завершен"_s));
}

// ---- Request primitives -----------------------------------------------------

void TScraper::WaitInterval()
{
    m_gate.WaitInterval(intervalMs(m_controls.intervalSeconds));
}

QString TScraper::PacedFetch(const QString& url, const QString& logPrefix)
{
    WaitInterval();
    AppendLog(logPrefix + url);
    QString page;
    try {
        page = FetchPage(url);
    } catch (const platform::Failure&) {
        if (isTerminated())
            throw RunStopped{};
        throw;
    }
    if (isTerminated())
        throw RunStopped{};
    m_gate.requestReturned();
    return page;
}

const QByteArray& TScraper::lastBody() const
{
    static const QByteArray kNone;
    return localhttp ? localhttp->body() : kNone;
}

QString TScraper::FetchPage(const QString& url)
{
    m_gate.holdPoint();
    m_counters.requestSent();
    bool answered = false;
    // Each redirect the client followed was a request the portal answered.
    const auto countHops = [this] {
        for (long hop = 0; hop < localhttp->redirectsFollowed(); ++hop)
            m_counters.requestSent();
    };
    try {
        answered = localhttp->get(url);
    } catch (const platform::Failure&) {
        countHops();
        m_counters.requestFailed();
        throw;
    }
    countHops();
    // A request cut short by a stop or a closing window: the run ends without using it.
    if (!answered)
        throw RunStopped{};
    m_gate.holdPoint();
    return QString::fromUtf8(localhttp->body());
}

void TScraper::pauseAfterFailure()
{
    m_gate.sleepUnlessTerminated(std::chrono::milliseconds(m_settings.retryPauseMs));
}

// ---- The rest of RunContext ---------------------------------------------

void TScraper::AppendLog(const QString& message)
{
    LogMessageText = message;
    AppendLog();
}

void TScraper::reportResult(const QString& text)
{
    result = text;
    ReportFinish();
}

void TScraper::stepProgress()
{
    ++ProgressBarPosition;
    ShowProgress();
}

void TScraper::setPositionsWritten()
{
    PositionsWritten = true;
    ++m_planLines;
}

}  // namespace harvest
