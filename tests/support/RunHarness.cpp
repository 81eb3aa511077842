/*
 * Prepares a run, waits for it and gathers what it left into a RunOutcome. A test may change
 * controls and settings between construction and makeRun(), which passes them to the run. Runs
 * made from one harness share its front end and folder.
 */
#include "tests/support/RunHarness.h"

#include "tests/support/Files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

RunHarness::RunHarness()
{
    // The .invalid domain is reserved and does not resolve, so a test that sets no portal of its
    // own reaches no real host.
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

std::unique_ptr<harvest::TScraper> RunHarness::makeRun()
{
    auto run = std::make_unique<harvest::TScraper>(controls, settings, frontEnd);
    // The unique_ptr owns the run, so it must not delete itself at its end.
    run->setFreeOnTerminate(false);
    return run;
}

RunOutcome RunHarness::finish(harvest::TScraper& run, std::chrono::milliseconds timeout)
{
    RunOutcome out;
    const bool ended = run.waitForEnd(timeout);
    EXPECT_TRUE(ended) << "the run did not end in time";
    // A late run has already failed the test; it is told to stop and given 60 s more, so that its
    // outcome can still be collected.
    if (!ended) {
        run.setTerminated();
        run.waitForEnd(std::chrono::seconds(60));
    }
    // The outcome is read only after the thread is over.
    run.wait();
    out.end = run.runEnd();
    out.result = run.finalResult();
    out.connections = run.connectionsMade();
    for (const QString& line : frontEnd.logLines())
        out.log.append(testsupport::messageOf(line));
    out.inputsEnabled = frontEnd.inputsEnabled();
    out.progressPosition = frontEnd.progressPosition();
    out.progressMaximum = frontEnd.progressMaximum();
    return out;
}

RunOutcome RunHarness::runToEnd()
{
    std::unique_ptr<harvest::TScraper> run = makeRun();
    run->start();
    return finish(*run);
}

QStringList RunHarness::logFiles() const
{
    return QDir(m_dir.path()).entryList({u"log-*.txt"_s}, QDir::Files, QDir::Name);
}

QByteArray RunHarness::readFile(const QString& name) const
{
    return testsupport::readFile(folder() + name);
}
