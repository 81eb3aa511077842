#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>

namespace output {

// Reads a UTF-8 text file line by line, holding no more than one read buffer
// and the current line: a byte-order mark at the start is skipped, a line ends
// at CR, LF or CR LF, and a last line without a line end counts as a line.
// Malformed UTF-8 becomes U+FFFD. Failures raise platform::Failure.
class TableLineReader {
public:
    explicit TableLineReader(const QString& path);

    // The next line without its line end; false when the file has no more text.
    bool readLine(QString& line);

private:
    bool fill();

    QFile m_file;
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_pos = 0;
    // The last line ended with CR: an LF right after it belongs to that line end.
    bool m_skipLineFeed = false;
};

}  // namespace output
