#include "harvest/run/uScraper.h"

#include "harvest/extraction/PlanSchedule.h"
#include "harvest/extraction/PurchasePlan.h"
#include "harvest/run/ClientCertificate.h"
#include "harvest/run/HttpClient.h"
#include "harvest/run/LogFile.h"
#include "harvest/run/PortalAddress.h"
#include "harvest/run/ProxyFile.h"
#include "harvest/run/RunReportFile.h"
#include "harvest/run/RunReview.h"
#include "harvest/seam/Pacing.h"
#include "harvest/seam/RunEvents.h"
#include "harvest/search/RegistrySearch.h"
#include "markup/uLib.h"
#include "output/WorkbookExport.h"
#include "platform/Failure.h"
#include "platform/LogTimestamp.h"
#include "platform/Tick.h"

#include <openssl/crypto.h>
#include <QDir>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// The step of the pacing wait.
constexpr std::chrono::milliseconds kWaitStep{100};

QString endName(TScraper::End end)
{
    switch (end) {
        case TScraper::End::Completed:
            return u"completed"_s;
        case TScraper::End::Stopped:
            return u"stopped"_s;
        case TScraper::End::Maintenance:
            return u"maintenance"_s;
        case TScraper::End::Failed:
        case TScraper::End::NotEnded:
            break;
    }
    return u"failed"_s;
}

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
    // slot runs there and publishes the end (see publishEnd).
    connect(
        this, &QThread::finished, this, [this] { publishEnd(); }, Qt::DirectConnection);
}

TScraper::~TScraper()
{
    // Normally the run has ended long before; a run destroyed while it works
    // (the program is closing) is cut short and waited for.
    if (isRunning()) {
        abandon();
        wait();
    }
}

void TScraper::setFreeOnTerminate(bool free)
{
    m_freeOnTerminate.store(free);
}

void TScraper::continueFrom(JournalState state)
{
    m_resume = std::move(state);
}

void TScraper::setPlanHandlers(PlanHandler purchasePlan, PlanHandler planSchedule)
{
    m_purchasePlan = std::move(purchasePlan);
    m_planSchedule = std::move(planSchedule);
}

void TScraper::setTableStep(TableStep step)
{
    m_tableStep = std::move(step);
}

// ---- Pause and stop (called from the front end's thread) --------------------

void TScraper::hold()
{
    std::lock_guard lock(m_gateMutex);
    m_held = true;
}

void TScraper::release()
{
    {
        std::lock_guard lock(m_gateMutex);
        m_held = false;
    }
    m_gateChanged.notify_all();
}

bool TScraper::isHeld() const
{
    std::lock_guard lock(m_gateMutex);
    return m_held;
}

void TScraper::setTerminated()
{
    {
        std::lock_guard lock(m_gateMutex);
        m_terminated.store(true);
        m_held = false;
    }
    m_gateChanged.notify_all();
}

bool TScraper::isTerminated() const
{
    return m_terminated.load();
}

void TScraper::abandon()
{
    // A stop already cuts a request in flight short.
    setTerminated();
}

TScraper::End TScraper::runEnd() const
{
    std::lock_guard lock(m_endMutex);
    return m_end;
}

QString TScraper::finalResult() const
{
    std::lock_guard lock(m_endMutex);
    return m_result;
}

bool TScraper::logSaved() const
{
    std::lock_guard lock(m_endMutex);
    return m_endLogSaved;
}

long TScraper::connectionsMade() const
{
    std::lock_guard lock(m_endMutex);
    return m_connections;
}

TScraper::Check TScraper::check() const
{
    std::lock_guard lock(m_endMutex);
    return m_check;
}

bool TScraper::waitForEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_endMutex);
    return m_endReached.wait_for(lock, timeout, [this] { return m_ended; });
}

void TScraper::markEnded(End end)
{
    std::lock_guard lock(m_endMutex);
    m_end = end;
    m_result = result;
    m_endLogSaved = m_logSaved;
}

void TScraper::publishEnd()
{
    // Under the lock: a waiter may destroy the run as soon as it returns, so
    // this thread must not touch the run after the unlock. deleteLater() only
    // posts the deletion to the run object's own thread; should it come while
    // this thread is still finishing, the destructor waits for it.
    std::lock_guard lock(m_endMutex);
    m_ended = true;
    if (m_freeOnTerminate.load())
        deleteLater();
    m_endReached.notify_all();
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
    markEnded(end);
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
    // The portal address is checked before anything is sent to it.
    const QString addressProblem = portalAddressProblem(m_settings.portalBase);
    if (!addressProblem.isEmpty())
        throw platform::FatalFailure(addressProblem);

    // The TLS context and the client.
    sslcontext = std::make_unique<TlsContext>();
    sslcontext->caFile = m_settings.caFile;
    const ClientCertificate certificate = checkClientCertificate(QDir::currentPath(), m_settings.keyPassphrase);
    if (certificate.usable) {
        sslcontext->certFile = certificate.certFile;
        sslcontext->keyFile = certificate.keyFile;
        sslcontext->keyPassphrase = m_settings.keyPassphrase;
    } else {
        AppendLog(certificate.problem);
    }
    // A stop, from whatever front end, also cuts a request in flight short:
    // the run ends before that request's result would be used.
    HttpLimits limits;
    limits.inactivitySeconds = m_settings.inactivityTimeoutSeconds;
    limits.deadlineSeconds = m_settings.requestDeadlineSeconds;
    localhttp = std::make_unique<HttpClient>(*sslcontext, limits, &m_terminated);

    // The run's own state: the first request is not delayed.
    LastRequestTick = 0;
    m_requestDone = false;
    m_planLinks.clear();
    m_loadedPages.clear();

    // The proxy. The host and port are used as they stand; a line that names
    // no usable host or port stops the run here with a clear message instead
    // of failing every request.
    if (const std::optional<ProxyLine> proxy = readProxyFile(m_settings.folder)) {
        AppendLog(u"Используем прокси "_s + proxy->host + u":"_s + proxy->port);
        const std::optional<quint16> port = proxyPortNumber(proxy->port);
        if (!isProxyHostName(proxy->host))
            throw platform::Failure(u"неверное имя прокси-сервера в proxy.txt: \""_s + proxy->host + u"\""_s);
        if (!port)
            throw platform::Failure(u"неверный порт прокси-сервера в proxy.txt: \""_s + proxy->port + u"\""_s);
        localhttp->setProxy(proxy->host, *port);
    }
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
        if (m_resume && m_resume->finishedKeyPhrases.contains(keyLine)) {
            AppendLog(u"Ключевая фраза <"_s + line + u"> обработана до остановки, пропускаем"_s);
            continue;
        }
        harvestKeyPhrase(keyLine, line);
    }

    // The run completed: said first, then the table closed, compared with an
    // earlier table when asked, and the workbook made.
    reportResult(u"ok"_s);
    m_table.ClosePositionsTable();
    const output::LogSink log = [this](const QString& message) { AppendLog(message); };
    const QString changesFileName = m_tableStep ? m_tableStep(m_settings.folder, m_table.fileName(), log) : QString();
    if (PositionsWritten && m_settings.makeWorkbook) {
        output::ExportWorkbook(m_settings.folder, output::WorkbookSources{m_table.fileName(), changesFileName, {}}, log,
                               m_settings.openWorkbook);
    }
}

void TScraper::openTableAndJournal()
{
    const output::LogSink log = [this](const QString& message) { AppendLog(message); };
    if (!m_resume) {
        m_table.OpenPositionsTable(m_settings.folder, log);
        if (m_settings.keepJournal)
            m_journal = RunJournal::start(m_settings.folder, m_table.fileName(), m_controls, m_table.size());
        return;
    }
    // A continuation: the table is cut back to its last finished plan.
    m_table.continuePositionsTable(m_settings.folder, m_resume->tableFileName, m_resume->tableBytes, log);
    if (m_settings.keepJournal)
        m_journal = RunJournal::resume(m_settings.folder, m_resume->tableFileName, m_table.size());
    PositionsWritten = m_resume->linesWritten > 0;
    AppendLog(resumeLine());
}

QString TScraper::resumeLine() const
{
    const QString written = u"; строк позиций в таблице уже: "_s + QString::number(m_resume->linesWritten);
    for (qsizetype i = 0; i < m_controls.keyLines.size(); ++i) {
        const QString& key = m_controls.keyLines.at(i);
        if (!markup::trimControls(key).isEmpty() && !m_resume->finishedKeyPhrases.contains(static_cast<int>(i))) {
            return u"Продолжаем прерванный сбор с ключевой фразы <"_s + key + u"> (строка "_s + QString::number(i + 1) +
                   u" списка)"_s + written;
        }
    }
    return u"Продолжаем прерванный сбор: все ключевые фразы уже обработаны"_s + written;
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
        if (link.contains(u"guid="_s) && m_purchasePlan)
            walkPlan(keyLine, RunJournal::PlanKind::PurchasePlan, link, keyPhrase);
        if (link.contains(u"plan-number="_s) && m_planSchedule)
            walkPlan(keyLine, RunJournal::PlanKind::PlanSchedule, link, keyPhrase);
    }
}

void TScraper::walkPlan(int keyLine, RunJournal::PlanKind kind, const QString& link, const QString& keyPhrase)
{
    if (m_resume && m_resume->planFinished(keyLine, kind, link)) {
        stepProgress();
        AppendLog(u"План "_s + link + u" обработан до остановки, пропускаем"_s);
        return;
    }
    m_planLines = 0;
    const bool purchasePlan = kind == RunJournal::PlanKind::PurchasePlan;
    const PlanHandler& handler = purchasePlan ? m_purchasePlan : m_planSchedule;
    m_counters.beginPlan(purchasePlan ? PlanKind::PurchasePlan : PlanKind::PlanSchedule, link);
    handler(*this, link, keyPhrase);
    m_counters.endPlan();
    // The plan is finished once its last line is written: on disk before the
    // journal says so.
    if (m_journal) {
        m_table.syncToDisk();
        m_journal->recordPlan(keyLine, kind, link, m_planLines, m_table.size());
    }
}

void TScraper::cleanup(End& end)
{
    // On every kind of end: the table closed, the client released, the front
    // end unlocked and the log saved.
    try {
        if (m_table.isOpen())
            m_table.ClosePositionsTable();
    } catch (...) {
        reportRunFailure(platform::currentFailureMessage());
        if (end == End::Completed)
            end = End::Failed;
    }
    recordEnd(end);
    concludeRun(end);
    const long connections = localhttp ? localhttp->connectionsMade() : 0;
    {
        std::lock_guard lock(m_endMutex);
        m_connections = connections;
    }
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
        m_journal->recordEnd(endName(end));
    } catch (...) {
        reportRunFailure(platform::currentFailureMessage());
        if (end == End::Completed)
            end = End::Failed;
    }
    m_journal.reset();
}

void TScraper::concludeRun(End end)
{
    Check check;
    try {
        const RunReview review = reviewRun(m_counters);
        check.planWalkReached = m_counters.planWalkReached();
        check.warnings = static_cast<int>(review.warnings.size());
        check.dataMissing = review.dataMissing();
        check.lines = m_counters.lines();
        if (check.planWalkReached) {
            for (const QString& line : summaryLines(m_counters, review))
                AppendLog(line);
        }

        RunReportHeader header;
        header.controls = m_controls;
        header.portal = m_settings.portalBase;
        header.tableFileName = m_table.fileName();
        header.continuation = m_resume.has_value();
        header.end = endName(end);
        header.result = result;
        header.started = m_started;
        header.ended = QDateTime::currentDateTime();
        const QString name = reportFileName(platform::signedTickCount());
        const platform::Outcome<> written =
            writeRunReport(m_settings.folder + name, runReportJson(header, m_counters, review));
        if (written)
            check.reportFile = name;
        if (check.planWalkReached) {
            if (written)
                AppendLog(u"Отчет о сборе записан в "_s + name);
            else
                AppendLog(u"Не удалось записать отчет о сборе в файл "_s + m_settings.folder + name + u": "_s +
                          written.error());
        } else if (!written) {
            qWarning("plan-harvester: the run report could not be written: %s", qUtf8Printable(written.error()));
        }
    } catch (...) {
        reportUnreportable(platform::currentFailureMessage());
    }
    std::lock_guard lock(m_endMutex);
    m_check = check;
}

void TScraper::reportRunFailure(const QString& message)
{
    reportResult(u"ERROR_"_s + message);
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

void TScraper::ToggleBusy()
{
    const QString folder = m_settings.folder;
    if (CursorHourGlass) {
        // The log file is written from the first line on.
        m_frontEnd.invoke([this, &folder] {
            m_frontEnd.clearLog();
            const QString first = logLine(u"Начинаем работу."_s);
            m_logFile.start(folder + logFileName(platform::signedTickCount()), {first});
            m_frontEnd.addLogLine(first);
            m_frontEnd.setInputsEnabled(false);
        });
        return;
    }
    m_frontEnd.invoke([this, &folder] {
        // Saved under the tick of this moment; the last line names the file,
        // and says so only when the file holds the whole log.
        const QString name = logFileName(platform::signedTickCount());
        const QString last = logLine(u"Работа завершена, лог записан в "_s + name);
        const platform::Outcome<> saved = m_logFile.finish(folder + name, m_frontEnd.logLines(), last);
        m_logSaved = saved.ok();
        if (saved) {
            m_frontEnd.addLogLine(last);
        } else {
            m_frontEnd.addLogLine(logLine(u"Работа завершена, лог не записан: не удалось записать файл "_s +
                                          m_logFile.path() + u": "_s + saved.error()));
        }
        m_frontEnd.setInputsEnabled(true);
    });
}

void TScraper::ReportFinish()
{
    addLogLine(logLine(result.contains(u"ERROR"_s) ? u"Ошибка: "_s + result : u"Сбор данных завершен"_s));
}

// ---- Request primitives -----------------------------------------------------

void TScraper::holdPoint()
{
    std::unique_lock lock(m_gateMutex);
    m_gateChanged.wait(lock, [this] { return !m_held || m_terminated.load(); });
}

void TScraper::sleepUnlessTerminated(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_gateMutex);
    m_gateChanged.wait_for(lock, duration, [this] { return m_terminated.load(); });
}

void TScraper::WaitInterval()
{
    const quint32 interval = intervalMs(m_controls.intervalSeconds);
    for (;;) {
        holdPoint();
        if (isTerminated())
            break;
        // The first request of a run is not delayed.
        if (!m_requestDone || elapsedMs(platform::tickCount(), LastRequestTick) >= interval)
            break;
        sleepUnlessTerminated(kWaitStep);
    }
    if (isTerminated())
        throw RunStopped{};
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
    LastRequestTick = platform::tickCount();
    m_requestDone = true;
    return page;
}

QString TScraper::FetchPage(const QString& url)
{
    holdPoint();
    m_counters.requestSent();
    bool answered = false;
    try {
        answered = localhttp->get(url);
    } catch (const platform::Failure&) {
        m_counters.requestFailed();
        throw;
    }
    // A request cut short by a stop or a closing window: the run ends without using it.
    if (!answered)
        throw RunStopped{};
    holdPoint();
    return QString::fromUtf8(localhttp->body());
}

const QByteArray& TScraper::lastBody() const
{
    static const QByteArray kNone;
    return localhttp ? localhttp->body() : kNone;
}

long TScraper::lastStatus() const
{
    return localhttp ? localhttp->status() : 0;
}

void TScraper::pauseAfterFailure()
{
    sleepUnlessTerminated(std::chrono::milliseconds(m_settings.retryPauseMs));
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

output::PositionsTable& TScraper::table()
{
    return m_table;
}

void TScraper::setPositionsWritten()
{
    PositionsWritten = true;
    ++m_planLines;
}

const ControlSnapshot& TScraper::controls() const
{
    return m_controls;
}

const RunSettings& TScraper::settings() const
{
    return m_settings;
}

LoadedPages& TScraper::loadedPages()
{
    return m_loadedPages;
}

RunCounters& TScraper::counters()
{
    return m_counters;
}

}  // namespace harvest
