/*
 * Answers a run's page requests from memory and records what the run did. Paced requests use up
 * the script first and then fall back to respond(), which plain requests use directly. Both ways
 * of answering set the last status and body and report a failed request by throwing a transient
 * failure. A stop raises the termination flag and throws RunStopped, except in
 * pauseAfterFailure(), which only raises the flag.
 */
#include "tests/support/FakeRun.h"

#include "harvest/seam/RunEvents.h"
#include "platform/Failure.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace testsupport {

FakeRun::Response FakeRun::page(const QString& text)
{
    return {text.toUtf8(), {}, 200, false};
}

FakeRun::Response FakeRun::fail(const QString& message, long status)
{
    return {{}, message, status, false};
}

FakeRun::Response FakeRun::stopHere()
{
    return {{}, {}, 0, true};
}

FakeRun::FakeRun(const QString& folder)
{
    m_settings.portalBase = QString::fromUtf16(kPortal);
    m_settings.folder = folder;
    m_settings.retryPauseMs = 0;
    m_controls.yearFrom = 2024;
    m_controls.yearTo = 2025;
    if (!folder.isEmpty())
        m_table.OpenPositionsTable(folder, 1, {});
}

void FakeRun::setScript(std::deque<Response> script)
{
    m_script = std::move(script);
}

void FakeRun::serve(const QString& url, const QByteArray& body)
{
    m_pages.insert(url, body);
}

void FakeRun::failTimes(const QString& url, int times)
{
    // A second call for the same address replaces the remaining count instead of adding to it.
    m_failures.insert(url, times);
}

void FakeRun::stopAtPacedRequest(int n, StopPoint point)
{
    m_stopAt = n;
    m_stopPoint = point;
}

void FakeRun::stopAtPause(int n)
{
    m_stopAtPause = n;
}

QStringList FakeRun::pacedUrls() const
{
    QStringList urls;
    for (const QString& request : m_requests) {
        if (request.startsWith(u"paced "_s))
            urls.append(request.mid(6));
    }
    // Six is the length of the "paced " prefix.
    return urls;
}

QByteArray FakeRun::tableBytes() const
{
    QFile file(m_settings.folder + m_table.fileName());
    // The marker tells a table that cannot be opened from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void FakeRun::stop()
{
    // Set before throwing, so that code handling the exception already sees isTerminated() as
    // true.
    m_terminated = true;
    throw harvest::RunStopped{};
}

QString FakeRun::PacedFetch(const QString& url, const QString& logPrefix)
{
    // The count starts at 1, so the default m_stopAt of 0 never matches.
    const bool stopHereToo = ++m_pacedCount == m_stopAt;
    if (stopHereToo && m_stopPoint == StopPoint::EndOfWait)
        stop();
    AppendLog(logPrefix + url);
    m_requests.append(u"paced "_s + url);
    QString page;
    try {
        if (!m_script.empty()) {
            // Copied and removed before it is answered, because answering may throw and the entry
            // must still be used up.
            const Response response = m_script.front();
            m_script.pop_front();
            page = answerScripted(response);
        } else {
            page = respond(url);
        }
    } catch (const platform::Failure&) {
        if (stopHereToo)
            stop();  // a request that fails under a stop ends the run too
        throw;
    }
    if (stopHereToo)
        stop();
    return page;
}

QString FakeRun::FetchPage(const QString& url)
{
    m_requests.append(u"plain "_s + url);
    return respond(url);
}

QString FakeRun::answerScripted(const Response& response)
{
    // Unlike a stop at the end of the wait, this one comes after the request was logged and
    // recorded.
    if (response.stop)
        stop();
    m_lastStatus = response.status;
    // Cleared before the possible throw, so a failed request leaves no body from an earlier one.
    m_lastBody.clear();
    if (!response.failure.isEmpty())
        throw platform::transientFailure(response.failure);
    m_lastBody = response.body;
    return QString::fromUtf8(m_lastBody);
}

QString FakeRun::respond(const QString& url)
{
    m_lastBody.clear();
    // A new address starts at 0. After failTimes(url, 2), two requests throw with status 503 and
    // the third looks among the served pages.
    int& failures = m_failures[url];
    if (failures > 0) {
        --failures;
        m_lastStatus = 503;
        throw platform::transientFailure(u"Service Unavailable"_s);
    }
    const auto page = m_pages.constFind(url);
    if (page == m_pages.constEnd()) {
        m_lastStatus = 404;
        throw platform::transientFailure(u"Not Found"_s);
    }
    m_lastStatus = 200;
    m_lastBody = *page;
    return QString::fromUtf8(m_lastBody);
}

void FakeRun::reportResult(const QString& result)
{
    m_log.append(result.contains(u"ERROR"_s) ? u"Ошибка: "_s + result : u"Сбор данных завершен"_s);
}

void FakeRun::pauseAfterFailure()
{
    ++m_pauses;
    // No real waiting happens; the run has to notice the flag itself.
    if (m_pauses == m_stopAtPause)
        m_terminated = true;
}

}  // namespace testsupport
