#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Runs the real plan-harvester-cli executable for a test: in a working folder
// of its own, with the portal address given, its output collected.
class CliRunner {
public:
    // portal: the base address the run is pointed at (never the real portal).
    CliRunner(QString workingFolder, QString portal);

    void setEnvironment(const QString& name, const QString& value);

    // Starts the executable with arguments; false when it could not start.
    bool start(const QStringList& arguments);
    // Waits (processing events) until the process has ended; false on time-out.
    bool finish(std::chrono::milliseconds timeout = kGenerous);
    // Waits (processing events) until standard output holds text; false on time-out.
    bool waitForOutput(const QString& text, std::chrono::milliseconds timeout = kGenerous);
    // Sends a signal to the running process.
    void signal(int number);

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

    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// A loopback TCP server standing in for an unreachable portal: it accepts
// connections and sends nothing until told to drop them, so a request to it
// stays in flight.
class SilentServer {
public:
    SilentServer();
    quint16 port() const;
    QString address() const;  // "https://127.0.0.1:<port>"
    // Connections accepted so far (processes events first).
    int connections();
    // Closes every accepted connection: the requests on them fail.
    void dropAll();

private:
    QTcpServer m_server;
    std::vector<QTcpSocket*> m_sockets;
};

// Lines of a run's log (standard output or the saved log file) that hold text.
QStringList LinesHolding(const QString& log, const QString& text);

// The text after "<timestamp>: " of each line that begins a message with prefix.
QStringList MessagesAfter(const QString& log, const QString& prefix);

// The files of folder whose names match pattern ("data*.csv").
QStringList FilesIn(const QString& folder, const QString& pattern);

QByteArray ReadAll(const QString& path);
