#pragma once

#include "output/LogSink.h"

#include <QFile>
#include <QString>

#include <memory>

namespace output {

// The positions table: a UTF-8 text file "data<tick>.csv" of 24 quoted fields a
// line, joined by semicolons, with a byte-order mark and a header line. Every
// write reaches the file at once, so the file always holds each completed line.
// Failures to create or write the file raise platform::Failure.
class PositionsTable {
public:
    PositionsTable();
    ~PositionsTable();
    PositionsTable(const PositionsTable&) = delete;
    PositionsTable& operator=(const PositionsTable&) = delete;

    // Creates folder + "data<tick>.csv" (folder ends with a separator), replacing a
    // file of that name, writes the byte-order mark and the header line, and logs
    // "Данные будут записываться в файл " with the folder and the name.
    void OpenPositionsTable(const QString& folder, const LogSink& log);
    // As above with a given tick count (tests).
    void OpenPositionsTable(const QString& folder, qint32 tick, const LogSink& log);

    // One of fields 1 to 23: '"', a blank if blankLed, the value (trimmed if
    // trimmed), '"', ';'.
    void WriteField(const QString& value, bool blankLed = false, bool trimmed = true);
    // Field 24: '"', the value untrimmed, '"', CR LF.
    void WriteLastField(const QString& value);

    // Flushes and closes the file; does nothing when no table is open.
    void ClosePositionsTable();

    bool isOpen() const;
    // The file name without the folder, e.g. "data12345.csv"; kept after closing.
    QString fileName() const;
    QString folder() const;

private:
    void write(const QString& text);

    std::unique_ptr<QFile> m_file;
    QString m_folder;
    QString m_fileName;
};

// The 24 column titles, in order.
const QStringList& ColumnTitles();

}  // namespace output
