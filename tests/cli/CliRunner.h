#pragma once

#include "tests/support/Files.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Runs the real plan-harvester-cli executable for a test: in a working folder
// of its own, with the portal address given, its output collected.
class CliRunner {
public:
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;
    CliRunner(CliRunner&& other) noexcept;
    ~CliRunner();

    // portal: the base address the run is pointed at (never the real portal).
    CliRunner(QString workingFolder, QString portal);

    void setEnvironment(const QString& name, const QString& value);
    // Standard error goes to this file (a terminal's device) instead of the test.
    void setStandardErrorFile(const QString& path);

    // Starts the executable with arguments; false when it could not start.
    bool start(const QStringList& arguments);
    // Waits (processing events) until the process has ended; false on time-out.
    bool finish(std::chrono::milliseconds timeout = kGenerous);
    // Waits (processing events) until standard output holds text; false on time-out.
    bool waitForOutput(const QString& text, std::chrono::milliseconds timeout = kGenerous);
    // Gives the process a standard output whose reader has already gone: each
    // write raises SIGPIPE (or fails, when that is ignored). Before start().
    void breakOutput();
    // Limits the size of every file the process writes to bytes (a full
    // disk for the table), with SIGXFSZ at its default (ending the process)
    // as a shell leaves it: the program must ignore it itself so that a write
    // beyond the limit fails. Before start().
    void limitFileSize(qint64 bytes);
    // Sends a signal to the running process.
    void signal(int number);

    bool running() const;
    int exitCode() const;
    bool exitedNormally() const;
    QString out();
    QString err();

    // Starts, waits for the end and returns the exit code (-1 when it did not end).
    int run(const QStringList& arguments);

    // Time bounds far above what a run needs, also under sanitizers on a loaded machine.
    static constexpr std::chrono::milliseconds kGenerous{120000};

private:
    void collect();

    void setChildSetUp();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
    QByteArray m_err;
    int m_brokenOutput = -1;     // the write end of a pipe without a reader
    qint64 m_fileSizeLimit = 0;  // 0: none
};

// Lines of a run's log (standard output or the saved log file) that hold text.
QStringList LinesHolding(const QString& log, const QString& text);

// The text after "<timestamp>: " of each line that begins a message with prefix.
QStringList MessagesAfter(const QString& log, const QString& prefix);
