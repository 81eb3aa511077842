#pragma once

#include "output/PositionsTable.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

namespace output {

// The fields of one line of the positions table: the line's outer double
// quotes removed and the rest split at every '";"'. Always 24 fields: missing
// ones are empty, and what follows a 24th field (a value that held '";"') stays
// in the 24th, so that nothing of the line is lost. The views point into line.
using TableLineFields = std::array<QStringView, kColumnCount>;
TableLineFields splitTableLine(QStringView line);

// The identity of a position line: plan kind (column 23), plan number
// (column 3), position (column 4) and product code (column 6), each trimmed.
// A multi-code position has one line per code, told apart by the code.
QString positionIdentity(const TableLineFields& fields);

// The columns (1 to 24) whose trimmed values differ between two lines of the
// same identity; the key phrase (column 1) is not compared, since the same
// position is found under whichever key phrase found its plan.
QList<int> changedColumns(const TableLineFields& before, const TableLineFields& after);

// Reads a positions table line by line after checking that it is one: its
// first line must be the header of the 24 column titles (quoted, joined by
// semicolons; a byte-order mark before it is optional). Lines end at CR, LF or
// CR LF; blank lines are passed over. Raises platform::Failure with a message
// that names the file when it cannot be opened or read, or is not a positions
// table.
class PositionsTableReader {
public:
    explicit PositionsTableReader(const QString& path);

    // The next position line as the file holds it (UTF-8, without its line
    // end); false at the end of the file.
    bool readLine(QByteArray& line);

private:
    void checkHeader();
    bool fill();
    bool readAnyLine(QByteArray& line);

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atStart = true;
    // The last line ended with CR: an LF right after it belongs to that line end.
    bool m_skipLineFeed = false;
};

// How many lines of the new table were added or changed, how many of the old
// one removed, and how many stayed as they were.
struct ComparisonCounts {
    qint64 added = 0;
    qint64 removed = 0;
    qint64 changed = 0;
    qint64 unchanged = 0;

    friend bool operator==(const ComparisonCounts&, const ComparisonCounts&) = default;
};

// What became of a position line.
enum class LineChange { Added, Removed, Changed };

// Told of every line that is not unchanged: an added or changed line of the new
// table, a removed line of the old one; columns lists the changed columns of a
// changed line (empty otherwise).
using ChangeSink = std::function<void(LineChange change, const QString& line, const QList<int>& columns)>;

// Compares the old and the new positions table. Lines of the same identity are
// paired in file order (the first old line of an identity with the first new
// one, and so on); a paired line is changed when any column but the key phrase
// differs, trimmed. The tables are compared as the UTF-8 bytes they hold (a
// malformed sequence counts as itself). The old table is indexed in memory
// (its lines and a hash of identities), the new one read once: the sink hears of added and changed lines
// in the new table's order, then of removed lines in the old table's order.
// Raises platform::Failure when either table cannot be read or is not a
// positions table.
ComparisonCounts compareTables(const QString& oldPath, const QString& newPath, const ChangeSink& sink);

}  // namespace output
