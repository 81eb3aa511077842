/*
 * Drives one run for a test from start to end. The constructor fills settings and controls, which
 * a test may change before makeRun builds a run on them. Once the run is started, finish waits for
 * it and gathers its end, result and log with the front end's last state into a RunOutcome;
 * runToEnd does these steps in one call. Progress reports are kept under a mutex, so they can be
 * read while another thread adds to them.
 */
#include "RunHarness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

void RecordingFrontEnd::setProgress(int position, int maximum)
{
    ConsoleFrontEnd::setProgress(position, maximum);
    std::lock_guard lock(m_reportsMutex);
    m_reports.emplace_back(position, maximum);
}

std::vector<std::pair<int, int>> RecordingFrontEnd::progressReports() const
{
    std::lock_guard lock(m_reportsMutex);
    return m_reports;
}

RunHarness::RunHarness()
{
    settings.portalBase = u"https://portal.invalid"_s;
    settings.folder = folder();
    settings.retryPauseMs = 20;
    settings.inactivityTimeoutSeconds = 20;
    settings.makeWorkbook = false;
    settings.openWorkbook = false;
    controls.yearFrom = 2024;
    controls.yearTo = 2025;
}

QString RunHarness::folder() const
{
    return m_dir.path() + u"/"_s;
}

std::unique_ptr<TScraper> RunHarness::makeRun()
{
    auto run = std::make_unique<TScraper>(controls, settings, frontEnd);
    // The unique_ptr owns the run; one that also freed itself would be deleted twice.
    run->SetFreeOnTerminate(false);
    return run;
}

RunOutcome RunHarness::finish(TScraper& run, std::chrono::milliseconds timeout)
{
    RunOutcome out;
    const bool ended = run.WaitForEnd(timeout);
    EXPECT_TRUE(ended) << "the run did not end in time";
    if (!ended) {
        run.Abandon();
        run.WaitForEnd(std::chrono::seconds(60));
    }
    // No time limit here: the results below are read only after this returns.
    run.wait();
    out.end = run.RunEnd();
    out.result = run.Result();
    out.connections = run.ConnectionsMade();
    for (const QString& line : frontEnd.logLines())
        out.log.append(Message(line));
    out.inputsEnabled = frontEnd.inputsEnabled();
    out.progressPosition = frontEnd.progressPosition();
    out.progressMaximum = frontEnd.progressMaximum();
    return out;
}

RunOutcome RunHarness::runToEnd()
{
    std::unique_ptr<TScraper> run = makeRun();
    run->start();
    return finish(*run);
}

QStringList RunHarness::logFiles() const
{
    return QDir(m_dir.path()).entryList({u"log-*.txt"_s}, QDir::Files, QDir::Name);
}

QByteArray RunHarness::readFile(const QString& name) const
{
    QFile file(folder() + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString Message(const QString& logLine)
{
    // The timestamp holds ": " nowhere but at its end (date, blank, time).
    const qsizetype at = logLine.indexOf(u": "_s);
    // The first ": " is the cut, so "17.09.2024 10:00:00: Ошибка: x" gives "Ошибка: x".
    return at < 0 ? logLine : logLine.mid(at + 2);
}
