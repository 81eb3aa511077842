#pragma once

#include "output/LogSink.h"
#include "output/TableComparison.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The changes file "changes-<tick>.csv": what changed between an old and a new
// positions table, in the table's own format (UTF-8 with a byte-order mark,
// every field in double quotes, fields joined by semicolons, CR LF line ends).
// Each line is two leading fields followed by the 24 fields of a table line:
//   1 "Изменение": "добавлена", "удалена" or "изменена";
//   2 "Изменённые столбцы": for a changed line the titles of the columns that
//     changed, joined by "; "; empty otherwise;
//   3-26 the line of the new table (added, changed) or of the old one (removed),
//     exactly as it stands there.
namespace output {

// "changes-<tick>.csv", the tick as a signed decimal number.
QString changesFileName(qint32 tick);

// The word of the first field for a kind of change.
QString changeWord(LineChange change);

// The titles of the two leading fields, in order.
const QStringList& changesLeadingTitles();

// The header line without its line end: the two leading titles and the 24
// column titles, each in double quotes, joined by semicolons.
QString changesHeaderLine();

// The second field of a changed line: the titles of columns (1 to 24), joined by "; ".
QString changedColumnsText(const QList<int>& columns);

// The column numbers (1 to 24) named by a second field; titles it does not know are passed over.
QList<int> columnsOfText(const QString& text);

// Compares the tables (compareTables, the plans of plansLeftOut left out) and
// writes the changes to changesPath, which nothing may have as its name yet (a
// file or a link there is a failure, never written through or replaced); the
// file appears only once it is complete. Raises platform::Failure when a table
// cannot be read or the file cannot be written.
ComparisonCounts writeChangesFile(const QString& oldPath, const QString& newPath, const QString& changesPath,
                                  const QSet<QByteArray>& plansLeftOut = {});

// What a comparison of a run's table with an old one gave.
struct ComparisonSummary {
    QString oldTable;     // the old table, as the log names it (absolute, native separators)
    QString changesFile;  // the changes file, without its folder
    ComparisonCounts counts;
    qsizetype plansNotCompared = 0;  // plans whose lines were left out
};

// Compares the new table folder + tableFileName (folder ends with a separator)
// with the old table oldPath, leaving out the positions of the plans whose
// links plansLeftOut holds (plans the new run lacks data of), writes
// "changes-<tick>.csv" into folder (the first tick from now whose name is
// free) and logs the summary line "Сравнение с таблицей <old>: добавлено A,
// удалено R, изменено C, без изменений U; изменения записаны в файл
// <folder><name>", followed by "; позиции планов с недостающими данными не
// сравнивались: планов P, строк L" when plans were left out (L counts the
// lines of both tables). Raises platform::Failure.
ComparisonSummary compareWithOldTable(const QString& oldPath, const QString& folder, const QString& tableFileName,
                                      const LogSink& log, const QStringList& plansLeftOut = {});

}  // namespace output
