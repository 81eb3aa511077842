#pragma once

#include "output/LogSink.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>

namespace output {

// The positions table: a UTF-8 text file "data<tick>.csv" of kColumnCount (24) quoted fields a
// line, joined by semicolons, with a byte-order mark and a header line. Every
// write goes to the file at once (no buffer in between), so the file always
// holds each completed line, also when the process is killed. A CR, LF or any
// other control character but the tab (NUL, ESC, DEL, ...) inside a value is
// written as a blank and a double quote as an apostrophe, so that every line
// of the file is one row of exactly 24 fields of plain text.
// Failures to create or write the file raise platform::Failure.
//
// Use: OpenPositionsTable, then per row 23 WriteField calls and one
// WriteLastField, then ClosePositionsTable (the destructor closes too).
class PositionsTable {
public:
    PositionsTable();
    ~PositionsTable();
    PositionsTable(const PositionsTable&) = delete;
    PositionsTable& operator=(const PositionsTable&) = delete;

    // Creates folder + "data<tick>.csv" (folder ends with a separator) with the
    // tick counter read as a signed 32-bit number, writes the byte-order mark
    // and the header line, and logs "Данные будут записываться в файл " with
    // the folder and the name. The file is created only where nothing has its
    // name: a name that is taken (a file, a symbolic link) is never written
    // through or truncated; the next tick is taken instead, and so it is when
    // companionsFree(file name) says that a file that goes with the table
    // (its journal) cannot have its name.
    using NameCheck = std::function<bool(const QString& fileName)>;
    void OpenPositionsTable(const QString& folder, const LogSink& log, const NameCheck& companionsFree = {});
    // As above with a given first tick count (tests).
    void OpenPositionsTable(const QString& folder, qint32 tick, const LogSink& log,
                            const NameCheck& companionsFree = {});

    // One of fields 1 to 23: '"', a blank if blankLed, the value (trimmed if
    // trimmed), '"', ';'.
    void WriteField(const QString& value, bool blankLed = false, bool trimmed = true);
    // Field 24: '"', the value untrimmed, '"', CR LF.
    void WriteLastField(const QString& value);

    // Closes the file; does nothing when no table is open.
    void ClosePositionsTable();

    // Continues the table folder + fileName of an interrupted run: cuts it
    // back to keepBytes (the lines of the plans that finished; a partial plan's
    // lines and a torn last line go), opens it for appending (no second header)
    // and logs "Данные будут дописываться в файл " with the folder and the name.
    void continuePositionsTable(const QString& folder, const QString& fileName, qint64 keepBytes, const LogSink& log);
    // The table's size in bytes, as written so far.
    qint64 size() const;
    // The SHA-256 of the bytes written since the table was opened or
    // continued, or since the last call, as 64 lower-case hexadecimal digits.
    QByteArray takeWrittenChecksum();
    // Hands what was written on to the disk itself. Raises platform::Failure.
    void syncToDisk();

    bool isOpen() const;
    // The file name without the folder, e.g. "data12345.csv"; kept after closing.
    QString fileName() const;
    QString folder() const;

private:
    // Writes open, the value's UTF-8 bytes with control characters but the tab
    // as blanks and '"' as an apostrophe, and close.
    void writeField(std::string_view open, QStringView value, std::string_view close);
    // One write of the bytes, handed to the system at once.
    void write(const QByteArray& bytes);

    std::unique_ptr<QFile> m_file;
    QString m_folder;
    QString m_fileName;
    QByteArray m_field;
    qint64 m_size = 0;
    QCryptographicHash m_written{QCryptographicHash::Sha256};
};

// The number of columns (fields) of every line of the table.
inline constexpr int kColumnCount = 24;

// The kColumnCount column titles, in order.
const QStringList& columnTitles();

// The header line without its line end: every title in double quotes, joined by ';'.
QString headerLine();

// The size of a table that holds its byte-order mark and header line only.
qint64 tableHeaderBytes();

}  // namespace output
