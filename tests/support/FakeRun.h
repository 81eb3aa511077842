#pragma once

#include "harvest/seam/RunContext.h"
#include "output/PositionsTable.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>

namespace testsupport {

// The run as the registry search and the plan extractions see it, for their
// tests: it provides the I/O and records what was reported. Retrying, pacing
// and the rest of the run's logic are the real ones, built on it.
//
// A paced request takes the next scripted response when there is one;
// otherwise, like every plain request, it is answered from the pages served by
// address ("Not Found", status 404, for any other address). Addresses can be
// made to fail a number of times, and the run can be stopped at a paced
// request or after a number of pauses.
class FakeRun : public harvest::RunContext {
public:
    static constexpr const char16_t* kPortal = u"https://portal.test";

    // One scripted answer to a paced request.
    struct Response {
        QByteArray body;    // the page, when failure is empty
        QString failure;    // the request fails with this message
        long status = 200;  // the status the request leaves
        bool stop = false;  // the run is terminated at this request
    };
    static Response page(const QString& text);
    static Response fail(const QString& message, long status = 0);
    static Response stopHere();

    // folder: where the table "data1.csv" is opened and the print-form copies
    // are written (ends with '/'); empty: no table is open, so writing a line
    // fails. The portal is kPortal, the pause after a failure 0 ms, the
    // planning years 2024 to 2025.
    explicit FakeRun(const QString& folder = {});

    // Answers the paced requests, in order, before any served page.
    void setScript(std::deque<Response> script);
    // Serves body at url.
    void serve(const QString& url, const QByteArray& body);
    // The next times requests of url fail with "Service Unavailable" (503).
    void failTimes(const QString& url, int times);
    // Where a paced request sees the termination flag.
    enum class StopPoint { EndOfWait, OnReturn };
    // The paced request number n (from 1) sees the termination flag: at the end
    // of its wait it is neither logged nor sent; on its return it was sent and
    // answered.
    void stopAtPacedRequest(int n, StopPoint point = StopPoint::EndOfWait);
    // The termination flag is set during the n-th pause after a failure.
    void stopAtPause(int n);

    harvest::ControlSnapshot& controls() { return m_controls; }
    harvest::RunSettings& settings() { return m_settings; }

    // "paced <url>" or "plain <url>" for every request sent, in order.
    const QStringList& requests() const { return m_requests; }
    // The addresses of the paced requests sent, in order.
    QStringList pacedUrls() const;
    // Every log line's message; reported results as ReportFinish shows them
    // ("Ошибка: " + result, or "Сбор данных завершен").
    const QStringList& log() const { return m_log; }
    int pauses() const { return m_pauses; }
    int progressSteps() const { return m_progressSteps; }
    bool positionsWritten() const { return m_positionsWritten; }
    // The bytes of the table file as they stand.
    QByteArray tableBytes() const;

    // harvest::RunContext
    QString PacedFetch(const QString& url, const QString& logPrefix) override;
    QString FetchPage(const QString& url) override;
    const QByteArray& lastBody() const override { return m_lastBody; }
    long lastStatus() const override { return m_lastStatus; }
    void AppendLog(const QString& message) override { m_log.append(message); }
    void reportResult(const QString& result) override;
    void stepProgress() override { ++m_progressSteps; }
    output::PositionsTable& table() override { return m_table; }
    void setPositionsWritten() override { m_positionsWritten = true; }
    const harvest::ControlSnapshot& controls() const override { return m_controls; }
    const harvest::RunSettings& settings() const override { return m_settings; }
    harvest::LoadedPages& loadedPages() override { return m_loadedPages; }
    harvest::RunCounters& counters() override { return m_counters; }
    bool isTerminated() const override { return m_terminated; }
    void pauseAfterFailure() override;

private:
    QString respond(const QString& url);
    QString answerScripted(const Response& response);
    [[noreturn]] void stop();

    harvest::RunSettings m_settings;
    harvest::ControlSnapshot m_controls;
    output::PositionsTable m_table;
    harvest::LoadedPages m_loadedPages;
    harvest::RunCounters m_counters;
    std::deque<Response> m_script;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, int> m_failures;
    int m_stopAt = 0;
    StopPoint m_stopPoint = StopPoint::EndOfWait;
    int m_stopAtPause = 0;
    int m_pacedCount = 0;
    bool m_terminated = false;
    QStringList m_requests;
    QStringList m_log;
    QByteArray m_lastBody;
    long m_lastStatus = 0;
    int m_pauses = 0;
    int m_progressSteps = 0;
    bool m_positionsWritten = false;
};

}  // namespace testsupport
