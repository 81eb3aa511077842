#pragma once

#include "harvest/run/uScraper.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingFrontEnd.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Runs a harvest::TScraper to its end with a quiet console front end and a fresh
// program folder, for tests that look at what the run left behind.
struct RunOutcome {
    harvest::TScraper::End end = harvest::TScraper::End::NotEnded;
    QString result;
    QStringList log;  // the log box's lines, timestamps cut off
    bool inputsEnabled = false;
    int progressPosition = 0;
    int progressMaximum = 0;
    long connections = 0;
};

class RunHarness {
public:
    RunHarness();

    // The folder's path with a '/' at its end.
    QString folder() const;

    // A run over the current controls and settings; not started.
    std::unique_ptr<harvest::TScraper> makeRun();
    // Waits for a started run's end (through its own end signal), then for its thread.
    RunOutcome finish(harvest::TScraper& run, std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // makeRun, start, finish.
    RunOutcome runToEnd();

    // The saved log files in the folder ("log-*.txt").
    QStringList logFiles() const;
    QByteArray readFile(const QString& name) const;

    harvest::ControlSnapshot controls;
    harvest::RunSettings settings;
    testsupport::RecordingFrontEnd frontEnd;

private:
    QTemporaryDir m_dir;
};
