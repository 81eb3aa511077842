#pragma once

#include "harvest/seam/RunContext.h"
#include "output/PositionsTable.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <ostream>

// A run for the extraction tests: serves pages from fixture files by address,
// records the requests, log lines and progress, can fail an address a number of
// times and can stop the run at a given paced request. Its positions table is a
// real file "data1.csv" in the folder it is given.
class FakeRun : public RunContext {
public:
    static constexpr const char16_t* kPortal = u"https://portal.test";

    explicit FakeRun(const QString& folder);

    // Serves the bytes of fixtures/<fixture> at url.
    void serve(const QString& url, const QString& fixture);
    void serveBytes(const QString& url, const QByteArray& body);
    // The next times requests of url fail with "Service Unavailable".
    void failTimes(const QString& url, int times);
    // Where a paced request sees the termination flag.
    enum class StopPoint { EndOfWait, OnReturn };
    // The paced request number n (from 1) sees the termination flag: at the end
    // of its wait RunStopped is thrown before it is logged or sent; on its
    // return, after it was sent and answered.
    void stopAtPacedRequest(int n, StopPoint point = StopPoint::EndOfWait);

    ControlSnapshot& controls() { return m_controls; }

    // "paced <url>" or "plain <url>" for every request sent, in order.
    const QStringList& requests() const { return m_requests; }
    // Every log line's message, errors as "Ошибка: " + result.
    const QStringList& log() const { return m_log; }
    int progressSteps() const { return m_progressSteps; }
    bool positionsWritten() const { return m_positionsWritten; }
    // The bytes of the table file as they stand.
    QByteArray tableBytes() const;

    // RunContext
    QString PacedFetch(const QString& url, const QString& logPrefix) override;
    QString FetchPage(const QString& url) override;
    const QByteArray& LastBody() const override { return m_lastBody; }
    long LastStatus() const override { return m_lastStatus; }
    void RetryLoop(const QString& keyPhrase, const std::function<void()>& block) override;
    void AppendLog(const QString& message) override { m_log.append(message); }
    void ReportResult(const QString& result) override;
    void StepProgress() override { ++m_progressSteps; }
    output::PositionsTable& Table() override { return m_table; }
    void SetPositionsWritten() override { m_positionsWritten = true; }
    const ControlSnapshot& Controls() const override { return m_controls; }
    const RunSettings& Settings() const override { return m_settings; }

private:
    QString respond(const QString& url);

    RunSettings m_settings;
    ControlSnapshot m_controls;
    output::PositionsTable m_table;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, int> m_failures;
    int m_stopAt = 0;
    StopPoint m_stopPoint = StopPoint::EndOfWait;
    int m_pacedCount = 0;
    QStringList m_requests;
    QStringList m_log;
    QByteArray m_lastBody;
    long m_lastStatus = 0;
    int m_progressSteps = 0;
    bool m_positionsWritten = false;
};

// Readable test output for Qt's texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// Reads fixtures/<name>; an empty array when it is missing.
QByteArray FixtureBytes(const QString& name);

// The table file holding the byte-order mark, the header line and then lines,
// each followed by CR LF.
QByteArray TableFileWith(const QStringList& lines);
