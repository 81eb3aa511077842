#include "harvest/run/uScraper.h"

#include "harvest/seam/Pacing.h"
#include "harvest/seam/RunEvents.h"
#include "platform/Failure.h"
#include "platform/LogTimestamp.h"
#include "platform/Tick.h"

using namespace Qt::StringLiterals;

// TScraper's operations that the run's steps use: the log and the progress
// bar shown through the front end, the log file, and the requests to the
// portal with their pacing.
namespace harvest {

namespace {

QString logLine(const QString& text)
{
    return platform::logTimestamp() + u": "_s + text;
}

}  // namespace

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
