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
        if (m_continuation && m_continuation->retriesOnlyLostPlans(keyLine))
            retryLostPlans(keyLine, line);
        else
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
    // A continuation: the lines of plans that lost data are taken out, and
    // the table is cut back to its last plan.
    const JournalState& state = m_continuation->state();
    if (m_settings.keepJournal)
        m_journal = RunJournal::reopen(m_settings.folder, state.tableFileName);
    m_continuation->takeOutLostLines(m_settings.folder, m_journal.get(), logSink());
    m_table.continuePositionsTable(m_settings.folder, state.tableFileName, state.tableBytes, logSink());
    if (m_journal)
        m_journal->recordResume(m_table.size());
    PositionsWritten = state.linesWritten > 0;
    AppendLog(m_continuation->beginningLine(m_controls.keyLines));
}

void TScraper::harvestKeyPhrase(int keyLine, const QString& keyPhrase)
{
    m_planLinks.clear();
    m_counters.beginKeyPhrase(keyLine, keyPhrase);
    searchKeyPhrase(*this, keyPhrase, m_planLinks);
    m_counters.endSearch();
    const QStringList lostPages = m_counters.keyPhrases().back().lostPages;
    if (m_journal)
        m_journal->recordSearched(keyLine, m_planLinks.links(), lostPages);
    if (m_continuation)
        m_continuation->keyPhraseSearched(keyLine, static_cast<int>(lostPages.size()));
    if (!m_planLinks.isEmpty())
        AppendLog(u"Начинаем обходить список планов"_s);
    ProgressBarPosition = 0;
    ProgressBarMax = static_cast<qint32>(m_planLinks.size());
    ShowProgress();
    walkPlans(keyLine, keyPhrase);
    // Plans lost before that this search did not list are fetched all the same.
    if (m_continuation)
        walkLostPlans(keyLine, keyPhrase, m_planLinks.links());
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

// A key phrase whose search lost nothing before but whose plans did: only
// those plans are fetched again.
void TScraper::retryLostPlans(int keyLine, const QString& keyPhrase)
{
    const QList<JournalState::PlanRef> lost = m_continuation->lostPlansOf(keyLine);
    AppendLog(u"По ключевой фразе <"_s + keyPhrase + u"> загружаем заново планы с недостающими данными: "_s +
              QString::number(lost.size()));
    m_counters.beginKeyPhrase(keyLine, keyPhrase);
    m_counters.searchPassedOver();
    ProgressBarPosition = 0;
    ProgressBarMax = static_cast<qint32>(lost.size());
    ShowProgress();
    walkLostPlans(keyLine, keyPhrase, {});
    AppendLog(u"Обход планов по ключевой фразе <"_s + keyPhrase + u"> завершён."_s);
    m_counters.endKeyPhrase();
    if (m_journal)
        m_journal->recordKeyPhraseDone(keyLine);
}

void TScraper::walkLostPlans(int keyLine, const QString& keyPhrase, const QStringList& walked)
{
    for (const JournalState::PlanRef& plan : m_continuation->lostPlansOf(keyLine)) {
        if (!walked.contains(plan.link))
            walkPlan(keyLine, plan.kind, plan.link, keyPhrase);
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
    // A plan with a request block that failed for good is journaled as lost,
    // so that a continuation fetches it again.
    const bool lost = m_counters.lastPlanLostData();
    if (m_continuation)
        m_continuation->planWalked(keyLine, kind, link, lost);
    // The plan's walk is over once its last line is written: on disk before
    // the journal says so.
    if (m_journal) {
        m_table.syncToDisk();
        m_journal->recordPlan(keyLine, kind, link, m_planLines, m_table.size(), m_table.takeWrittenChecksum(), lost);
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
    const RunReportHeader header{m_controls,
                                 m_settings.portalBase,
                                 m_table.fileName(),
                                 m_continuation.has_value(),
                                 end,
                                 result,
                                 m_started,
                                 QDateTime::currentDateTime(),
                                 m_comparison,
                                 m_continuation ? std::optional(m_continuation->recovery()) : std::nullopt};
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

}  // namespace harvest
