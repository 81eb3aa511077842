#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The saved log "log-<tick>.txt": the log's lines, each ended by CR LF (line
// breaks inside a line become CR LF too), in the system's 8-bit code page,
// without a byte-order mark.
namespace harvest {

QString logFileName(qint32 tick);

QByteArray logFileBytes(const QStringList& lines);

// The log file of one run, written as the run goes, so that a run that is
// killed keeps its log: created when the run starts, every line appended and
// handed to the system at once (as the positions table is). At the end it is
// renamed to the name it is saved under and ends with the line that announces
// that name; should the log as shown hold lines this file was not given (the
// window adds lines of its own for pause and stop), it is written anew from
// the log as shown, so that its final content is exactly that log. Everything
// here runs on the run's thread.
//
// Once a write fails the file is not written any more: the failure, with the
// system's reason, is kept and reported by finish(), and the run goes on.
class RunLogFile {
public:
    RunLogFile();
    ~RunLogFile();
    RunLogFile(const RunLogFile&) = delete;
    RunLogFile& operator=(const RunLogFile&) = delete;

    // Creates folder + logFileName(tick), or of the first later tick whose
    // name is free (a name that is taken, also by a symbolic link, is never
    // written through or truncated), and writes lines into it.
    void start(const QString& folder, qint32 tick, const QStringList& lines);
    // Appends one line of the log.
    void append(const QString& line);
    // Ends the file: renames it to folder + logFileName(tick), or of the first
    // later tick whose name is free (never replacing a file), writes it anew
    // from shownLines when they differ from what it holds, then appends
    // lastLine(the file name). Succeeds only when the file holds exactly
    // shownLines followed by that last line; otherwise says why not. Without
    // shownLines (the front end is gone and shows nothing) the file keeps the
    // lines it was given and gets its last line.
    platform::Outcome<> finish(const QString& folder, qint32 tick, const std::optional<QStringList>& shownLines,
                               const std::function<QString(const QString& fileName)>& lastLine);

    // The file's current name; empty before start().
    QString path() const;

private:
    void write(const QByteArray& bytes);
    void fail(const QString& reason);

    std::unique_ptr<QFile> m_file;
    QString m_path;
    QString m_error;  // the first failure; empty while all went well
    QCryptographicHash m_written{QCryptographicHash::Sha256};
    qint64 m_size = 0;
};

}  // namespace harvest
