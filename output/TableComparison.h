#pragma once

#include "output/PositionsTable.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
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

// The most a table to compare may hold: the old table is held in memory, so a
// larger file is refused before anything is read. Far above any harvest (a
// line is about 1 KB).
inline constexpr qint64 kComparedTableLimit = qint64(1024) * 1024 * 1024;
// The longest line of a table to compare: a line is refused once it has grown
// past this, without reading the rest of it. Far above any line a harvest
// writes (a page is at most 64 MB).
inline constexpr qint64 kComparedLineLimit = qint64(64) * 1024 * 1024;

// Reads a positions table line by line after checking that it is one: a
// regular file (a device, a pipe or a folder is refused before it is opened)
// of at most tableLimit bytes, whose first line is the header of the 24
// column titles (quoted, joined by semicolons; a byte-order mark before it is
// optional). Lines end at CR, LF or CR LF; blank lines are passed over; a line
// longer than lineLimit bytes is refused. Raises platform::Failure with a
// message that names the file when it cannot be opened or read, or is not a
// positions table.
class PositionsTableReader {
public:
    explicit PositionsTableReader(const QString& path, qint64 tableLimit = kComparedTableLimit,
                                  qint64 lineLimit = kComparedLineLimit);

    // The next position line as the file holds it (UTF-8, without its line
    // end); false at the end of the file.
    bool readLine(QByteArray& line);

private:
    void checkHeader();
    bool fill();
    bool readAnyLine(QByteArray& line);

    QFile m_file;
    qint64 m_tableLimit;
    qint64 m_lineLimit;
    qint64 m_bytesRead = 0;
    qint64 m_lineNumber = 0;  // of the line being read, 1-based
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
    // Lines of either table that belong to a plan left out of the comparison.
    qint64 notCompared = 0;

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
// Lines of either table whose plan link (column 24, trimmed) is one of
// plansLeftOut take no part: they are counted as notCompared and the sink
// hears nothing of them (the new run lacks data of those plans, so their
// missing lines are no removals). Raises platform::Failure when either table
// cannot be read or is not a positions table.
ComparisonCounts compareTables(const QString& oldPath, const QString& newPath, const ChangeSink& sink,
                               const QSet<QByteArray>& plansLeftOut = {});

}  // namespace output
