#include "harvest/uScraper.h"

#include "harvest/ClientCertificate.h"
#include "harvest/HttpClient.h"
#include "harvest/LogFile.h"
#include "harvest/Pacing.h"
#include "harvest/PlanSchedule.h"
#include "harvest/ProxyFile.h"
#include "harvest/PurchasePlan.h"
#include "harvest/RegistrySearch.h"
#include "harvest/RunEvents.h"
#include "markup/uLib.h"
#include "output/WorkbookExport.h"
#include "platform/Failure.h"
#include "platform/LogTimestamp.h"
#include "platform/Tick.h"

#include <openssl/crypto.h>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// RetryLoop: the first attempt and ten more.
constexpr int kBlockAttempts = 11;
// The step of the pacing wait.
constexpr std::chrono::milliseconds kWaitStep{100};

QString logLine(const QString& text)
{
    return platform::LogTimestamp() + u": "_s + text;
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
    // slot runs there and publishes the end (see PublishEnd).
    connect(
        this, &QThread::finished, this, [this] { PublishEnd(); }, Qt::DirectConnection);
}

TScraper::~TScraper()
{
    // Normally the run has ended long before; a run destroyed while it works
    // (the program is closing) is cut short and waited for.
    if (isRunning()) {
        Abandon();
        wait();
    }
}

void TScraper::SetFreeOnTerminate(bool free)
{
    m_freeOnTerminate.store(free);
}

void TScraper::SetPlanHandlers(PlanHandler purchasePlan, PlanHandler planSchedule)
{
    m_purchasePlan = std::move(purchasePlan);
    m_planSchedule = std::move(planSchedule);
}

// ---- Pause and stop (called from the front end's thread) --------------------

void TScraper::Hold()
{
    std::lock_guard lock(m_gateMutex);
    m_held = true;
}

void TScraper::Release()
{
    {
        std::lock_guard lock(m_gateMutex);
        m_held = false;
    }
    m_gateChanged.notify_all();
}

bool TScraper::IsHeld() const
{
    std::lock_guard lock(m_gateMutex);
    return m_held;
}

void TScraper::Terminate()
{
    {
        std::lock_guard lock(m_gateMutex);
        m_terminated.store(true);
        m_held = false;
    }
    m_gateChanged.notify_all();
}

bool TScraper::IsTerminated() const
{
    return m_terminated.load();
}

void TScraper::Abandon()
{
    m_abandoned.store(true);
    Terminate();
}

TScraper::End TScraper::RunEnd() const
{
    std::lock_guard lock(m_endMutex);
    return m_end;
}

QString TScraper::Result() const
{
    std::lock_guard lock(m_endMutex);
    return m_result;
}

long TScraper::ConnectionsMade() const
{
    std::lock_guard lock(m_endMutex);
    return m_connections;
}

bool TScraper::WaitForEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_endMutex);
    return m_endReached.wait_for(lock, timeout, [this] { return m_ended; });
}

void TScraper::MarkEnded(End end)
{
    std::lock_guard lock(m_endMutex);
    m_end = end;
    m_result = result;
}

void TScraper::PublishEnd()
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
    End end = End::Failed;
    try {
        end = Execute();
    } catch (...) {
        // Execute handles every failure itself; nothing leaves the thread.
    }
    // The run has released its HTTP client: nothing uses TLS on this thread any
    // more. OpenSSL would free the thread's state from the thread's exit
    // handlers, which run after wait() has returned; a front end that exits
    // right after the run would still hold it at exit.
    OPENSSL_thread_stop();
    MarkEnded(end);
}

TScraper::End TScraper::Execute()
{
    // Step 1: the front end is busy, its log emptied.
    CursorHourGlass = true;
    ToggleBusy();

    End end = End::Failed;
    try {
        end = RunSteps();
    } catch (...) {
        // RunSteps reports its failures; this only guarantees the cleanup.
    }
    Cleanup(end);
    return end;
}

TScraper::End TScraper::RunSteps()
{
    // Steps 2 to 4. Their failure is reported like a failure of the run and
    // still ends through the cleanup, which unlocks the front end.
    if (!Prepare())
        return End::Failed;
    // Step 5.
    if (IsTerminated())
        return End::Stopped;

    End end = End::Completed;
    try {
        HarvestKeyPhrases();
    } catch (const RunStopped&) {
        return End::Stopped;
    } catch (const PortalUnderMaintenance&) {
        return End::Maintenance;
    } catch (const platform::Failure& failure) {
        ReportRunFailure(failure.message());
        end = End::Failed;
    } catch (const std::exception& failure) {
        ReportRunFailure(QString::fromLocal8Bit(failure.what()));
        end = End::Failed;
    }
    // Step 12.
    ProgressBarPosition = 0;
    ShowProgress();
    return end;
}

bool TScraper::Prepare()
{
    try {
        // Step 2: the TLS context and the client.
        sslcontext = std::make_unique<TlsContext>();
        sslcontext->caFile = m_settings.caFile;
        const ClientCertificate certificate = CheckClientCertificate(QDir::currentPath(), m_settings.keyPassphrase);
        if (certificate.usable) {
            sslcontext->certFile = certificate.certFile;
            sslcontext->keyFile = certificate.keyFile;
            sslcontext->keyPassphrase = m_settings.keyPassphrase;
        } else {
            AppendLog(certificate.problem);
        }
        localhttp = std::make_unique<HttpClient>(*sslcontext, m_settings.inactivityTimeoutSeconds, &m_abandoned);

        // Step 3.
        LastRequestTick = 0;
        m_requestDone = false;
        m_planLinks.clear();

        // Step 4: the proxy. The host and port are used as they stand; a line
        // that names no usable host or port stops the run here with a clear
        // message instead of failing every request.
        if (const std::optional<ProxyLine> proxy = ReadProxyFile(m_settings.folder)) {
            AppendLog(u"Используем прокси "_s + proxy->host + u":"_s + proxy->port);
            const std::optional<quint16> port = ProxyPortNumber(proxy->port);
            if (!IsProxyHostName(proxy->host))
                throw platform::Failure(u"неверное имя прокси-сервера в proxy.txt: \""_s + proxy->host + u"\""_s);
            if (!port)
                throw platform::Failure(u"неверный порт прокси-сервера в proxy.txt: \""_s + proxy->port + u"\""_s);
            localhttp->setProxy(proxy->host, *port);
        }
        return true;
    } catch (const platform::Failure& failure) {
        ReportRunFailure(failure.message());
    } catch (const std::exception& failure) {
        ReportRunFailure(QString::fromLocal8Bit(failure.what()));
    }
    return false;
}

void TScraper::HarvestKeyPhrases()
{
    // Step 6.
    AppendLog(u"Запускаем выгрузку данных по списку ключевых фраз"_s);
    ProgressBarPosition = 0;
    ProgressBarMax = static_cast<qint32>(m_controls.keyLines.size());
    ShowProgress();

    // Step 7.
    m_table.OpenPositionsTable(m_settings.folder, [this](const QString& message) { AppendLog(message); });

    // Step 8.
    const qsizetype lineCount = m_controls.keyLines.size();
    for (qsizetype i = 0; i < lineCount; ++i) {
        StepProgress();
        const QString& line = m_controls.keyLines.at(i);
        if (markup::TrimControls(line).isEmpty())
            continue;
        HarvestKeyPhrase(line);
    }

    // Steps 9 to 11.
    ReportResult(u"ok"_s);
    m_table.ClosePositionsTable();
    if (PositionsWritten && m_settings.makeWorkbook) {
        output::ExportWorkbook(
            m_settings.folder, m_table.fileName(), [this](const QString& message) { AppendLog(message); },
            m_settings.openWorkbook);
    }
}

void TScraper::HarvestKeyPhrase(const QString& keyPhrase)
{
    m_planLinks.clear();
    SearchKeyPhrase(*this, keyPhrase, m_planLinks);
    if (!m_planLinks.isEmpty())
        AppendLog(u"Начинаем обходить список планов"_s);
    ProgressBarPosition = 0;
    ProgressBarMax = static_cast<qint32>(m_planLinks.size());
    ShowProgress();
    WalkPlans(keyPhrase);
    AppendLog(u"Обход планов по ключевой фразе <"_s + keyPhrase + u"> завершён."_s);
}

void TScraper::WalkPlans(const QString& keyPhrase)
{
    // Step 8.7. The count is taken once; the links are copied so that a
    // handler cannot change what is walked.
    const QStringList links = m_planLinks.links();
    for (const QString& link : links) {
        if (link.contains(u"guid="_s) && m_purchasePlan)
            m_purchasePlan(*this, link, keyPhrase);
        if (link.contains(u"plan-number="_s) && m_planSchedule)
            m_planSchedule(*this, link, keyPhrase);
    }
}

void TScraper::Cleanup(End& end)
{
    // Step 13.
    try {
        if (m_table.isOpen())
            m_table.ClosePositionsTable();
    } catch (const platform::Failure& failure) {
        ReportRunFailure(failure.message());
        if (end == End::Completed)
            end = End::Failed;
    } catch (const std::exception& failure) {
        ReportRunFailure(QString::fromLocal8Bit(failure.what()));
        if (end == End::Completed)
            end = End::Failed;
    }
    const long connections = localhttp ? localhttp->connectionsMade() : 0;
    {
        std::lock_guard lock(m_endMutex);
        m_connections = connections;
    }
    localhttp.reset();
    sslcontext.reset();
    CursorHourGlass = false;
    try {
        ToggleBusy();
    } catch (...) {
        // The front end's own failure; the run still ends.
    }
    m_planLinks.clear();
}

void TScraper::ReportRunFailure(const QString& message)
{
    ReportResult(u"ERROR_"_s + message);
}

// ---- Reporting operations -------------------------------------------------

void TScraper::AppendLog()
{
    const QString text = LogMessageText;
    m_frontEnd.invoke([this, &text] { m_frontEnd.addLogLine(logLine(text)); });
}

void TScraper::ShowProgress()
{
    const qint32 position = ProgressBarPosition;
    const qint32 maximum = ProgressBarMax;
    m_frontEnd.invoke([this, position, maximum] { m_frontEnd.setProgress(position, maximum); });
}

void TScraper::ToggleBusy()
{
    if (CursorHourGlass) {
        m_frontEnd.invoke([this] {
            m_frontEnd.clearLog();
            m_frontEnd.addLogLine(logLine(u"Начинаем работу."_s));
            m_frontEnd.setInputsEnabled(false);
        });
        return;
    }
    const QString folder = m_settings.folder;
    m_frontEnd.invoke([this, &folder] {
        const QString name = harvest::LogFileName(platform::SignedTickCount());
        m_frontEnd.addLogLine(logLine(u"Работа завершена, лог записан в "_s + name));
        QString error;
        if (!harvest::WriteLogFile(folder + name, m_frontEnd.logLines(), &error))
            m_frontEnd.addLogLine(logLine(u"Не удалось записать лог в файл "_s + folder + name + u": "_s + error));
        m_frontEnd.setInputsEnabled(true);
    });
}

void TScraper::ReportFinish()
{
    const QString text = result.contains(u"ERROR"_s) ? u"Ошибка: "_s + result : u"Сбор данных завершен"_s;
    m_frontEnd.invoke([this, &text] { m_frontEnd.addLogLine(logLine(text)); });
}

// ---- Request primitives -----------------------------------------------------

void TScraper::HoldPoint()
{
    std::unique_lock lock(m_gateMutex);
    m_gateChanged.wait(lock, [this] { return !m_held || m_terminated.load(); });
}

void TScraper::SleepUnlessTerminated(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_gateMutex);
    m_gateChanged.wait_for(lock, duration, [this] { return m_terminated.load(); });
}

void TScraper::WaitInterval()
{
    const quint32 interval = harvest::IntervalMs(m_controls.intervalSeconds);
    for (;;) {
        HoldPoint();
        if (IsTerminated())
            break;
        // The first request of a run is not delayed.
        if (!m_requestDone || harvest::ElapsedMs(platform::TickCount(), LastRequestTick) >= interval)
            break;
        SleepUnlessTerminated(kWaitStep);
    }
    if (IsTerminated())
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
        if (IsTerminated())
            throw RunStopped{};
        throw;
    }
    if (IsTerminated())
        throw RunStopped{};
    LastRequestTick = platform::TickCount();
    m_requestDone = true;
    return page;
}

QString TScraper::FetchPage(const QString& url)
{
    HoldPoint();
    // Only Abandon cuts a request short: the run is closing, not failing.
    if (!localhttp->get(url))
        throw RunStopped{};
    HoldPoint();
    return QString::fromUtf8(localhttp->body());
}

const QByteArray& TScraper::LastBody() const
{
    static const QByteArray kNone;
    return localhttp ? localhttp->body() : kNone;
}

long TScraper::LastStatus() const
{
    return localhttp ? localhttp->status() : 0;
}

void TScraper::RetryLoop(const QString& keyPhrase, const std::function<void()>& block)
{
    for (int attempt = 1; attempt <= kBlockAttempts; ++attempt) {
        try {
            block();
            return;
        } catch (const platform::Failure& failure) {
            ReportResult(u"ERROR "_s + keyPhrase + u": "_s + failure.message());
        }
        PauseAfterFailure();
        // The pause is a wait: a stop during it ends the run at once.
        if (IsTerminated())
            throw RunStopped{};
    }
}

void TScraper::PauseAfterFailure()
{
    SleepUnlessTerminated(std::chrono::milliseconds(m_settings.retryPauseMs));
}

// ---- The rest of RunContext ---------------------------------------------

void TScraper::AppendLog(const QString& message)
{
    LogMessageText = message;
    AppendLog();
}

void TScraper::ReportResult(const QString& text)
{
    result = text;
    ReportFinish();
}

void TScraper::StepProgress()
{
    ++ProgressBarPosition;
    ShowProgress();
}

output::PositionsTable& TScraper::Table()
{
    return m_table;
}

void TScraper::SetPositionsWritten()
{
    PositionsWritten = true;
}

const ControlSnapshot& TScraper::Controls() const
{
    return m_controls;
}

const RunSettings& TScraper::Settings() const
{
    return m_settings;
}
