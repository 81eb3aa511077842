#pragma once

#include "harvest/seam/RunContext.h"
#include "harvest/seam/RunEvents.h"
#include "platform/Failure.h"

#include <QStringList>

#include <deque>
#include <stdexcept>

// A run for the registry search alone: PacedFetch answers from a script, one
// response per request, and everything the search reports is recorded.
class FakeRun : public RunContext {
public:
    struct Response {
        QString page;       // returned when failure is empty
        QString failure;    // the request fails with this message
        long status = 200;  // the status the failed or answered request leaves
        bool stop = false;  // the run is terminated at this request
    };

    static Response page(const QString& text) { return {text, {}, 200, false}; }
    static Response fail(const QString& message, long status = 0) { return {{}, message, status, false}; }
    static Response stopHere() { return {{}, {}, 0, true}; }

    std::deque<Response> script;
    QStringList requested;  // the urls asked for, in order
    QStringList log;        // AppendLog messages and "Ошибка: " + result lines
    int pauses = 0;
    ControlSnapshot controls;
    RunSettings settings;

    FakeRun()
    {
        settings.portalBase = QStringLiteral("https://portal.test");
        controls.yearFrom = 2024;
        controls.yearTo = 2025;
    }

    QString PacedFetch(const QString& url, const QString& logPrefix) override
    {
        AppendLog(logPrefix + url);
        requested.append(url);
        if (script.empty())
            throw std::logic_error("the search asked for more pages than the script has");
        const Response r = script.front();
        script.pop_front();
        if (r.stop)
            throw RunStopped{};
        m_status = r.status;
        if (!r.failure.isEmpty())
            throw platform::Failure(r.failure);
        return r.page;
    }
    QString FetchPage(const QString&) override { throw std::logic_error("not used by the search"); }
    const QByteArray& LastBody() const override { return m_body; }
    long LastStatus() const override { return m_status; }
    void RetryLoop(const QString&, const std::function<void()>&) override
    {
        throw std::logic_error("not used by the search");
    }
    void AppendLog(const QString& message) override { log.append(message); }
    void ReportResult(const QString& result) override
    {
        log.append(result.contains(QStringLiteral("ERROR")) ? QStringLiteral("Ошибка: ") + result
                                                            : QStringLiteral("Сбор данных завершен"));
    }
    void StepProgress() override {}
    output::PositionsTable& Table() override { throw std::logic_error("not used by the search"); }
    void SetPositionsWritten() override {}
    const ControlSnapshot& Controls() const override { return controls; }
    const RunSettings& Settings() const override { return settings; }
    void PauseAfterFailure() override { ++pauses; }

private:
    QByteArray m_body;
    long m_status = 0;
};
