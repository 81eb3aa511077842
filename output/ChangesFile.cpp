/*
 * Compares two positions tables and writes the differences as a CSV file that gets its final name
 * in a single rename. Both entry points follow the same path: they build a ChangesWriter, run
 * writeChanges, in which compareTables hands each change to writeLine, and finish with publish.
 * They differ in how the name is chosen: writeChangesFile is given it, compareWithOldTable looks
 * for a free tick. An exception before publish has finished leaves the removal of the temporary
 * file to the writer's destructor. The small text functions fix the wording of the two leading
 * fields, and columnsOfText reads the second one back.
 */
#include "output/ChangesFile.h"

#include "output/PositionsTable.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"
#include "platform/FileSync.h"
#include "platform/Tick.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace output {

using namespace Qt::StringLiterals;

namespace {

// Shared by changedColumnsText and columnsOfText, which must join and split with the same text.
const QString kTitleJoint = u"; "_s;
// Written to the file in pieces of about this size.
constexpr qsizetype kWriteChunk = qsizetype{64} * 1024;

// Writes the changes file through a buffer into a new temporary file of its
// own in the destination's folder; publish() hands it to the disk and renames
// it, so the file appears under its name only once it is complete, and never
// replaces or writes through what has that name.
class ChangesWriter {
public:
    ChangesWriter(const QString& folder, QString shownPath) : m_shownPath(std::move(shownPath))
    {
        // The part is created in the destination's own folder, so the rename in publish() need not
        // move data between file systems.
        platform::Outcome<std::unique_ptr<QFile>> part = platform::createPartFile(folder, u".changes-"_s);
        if (!part)
            fail(part.error());
        m_file = std::move(part).value();
        m_buffer.reserve(kWriteChunk * 2);
        m_buffer.append("\xEF\xBB\xBF");
        append(changesHeaderLine());
    }

    // Also runs when the comparison throws halfway or a step of publish() fails, since m_file is
    // released only after a successful rename.
    ~ChangesWriter()
    {
        // Not published: the part goes.
        if (m_file) {
            m_file->close();
            m_file->remove();
        }
    }

    ChangesWriter(const ChangesWriter&) = delete;
    ChangesWriter& operator=(const ChangesWriter&) = delete;

    void writeLine(LineChange change, const QString& line, const QList<int>& columns)
    {
        // The table line brings its own quotes and semicolons, so only the leading fields are
        // quoted here. With no columns the second field is still written: "добавлена";""; and then
        // the table line.
        const QString leading = u"\""_s + changeWord(change) + u"\";\""_s + changedColumnsText(columns) + u"\";"_s;
        m_buffer.append(leading.toUtf8()).append(line.toUtf8()).append("\r\n");
        // Checked after a whole line has been added, so memory use does not grow with the number
        // of changes.
        if (m_buffer.size() >= kWriteChunk)
            flush();
    }

    // rename(part's path) gives the file its name and returns it.
    QString publish(const std::function<platform::Outcome<QString>(const QString&)>& rename)
    {
        // Writes the rest that never reached kWriteChunk; without this the end of the file would
        // be missing.
        flush();
        if (!platform::syncToDisk(*m_file))
            fail(m_file->errorString());
        // Closed before the rename, because Windows by default refuses to rename a file that is
        // held open.
        m_file->close();
        const platform::Outcome<QString> renamed = rename(m_file->fileName());
        if (!renamed)
            fail(renamed.error());
        // From here the destructor has nothing left to remove.
        m_file.reset();
        return renamed.value();
    }

private:
    void append(const QString& line) { m_buffer.append(line.toUtf8()).append("\r\n"); }

    void flush()
    {
        const platform::Outcome<> written = platform::writeAll(*m_file, m_buffer);
        if (!written)
            fail(written.error());
        m_buffer.clear();
    }

    // Marked noreturn because callers go straight on to use the value or file whose failure they
    // have just tested.
    [[noreturn]] void fail(const QString& reason) const
    {
        // The arg() overload with several strings fills all places in one pass, so a "%2" inside
        // the path is left as it is.
        throw platform::Failure(
            u"Не удалось записать файл изменений \"%1\": %2"_s.arg(QDir::toNativeSeparators(m_shownPath), reason));
    }

    std::unique_ptr<QFile> m_file;
    // Used only in failure messages. With compareWithOldTable it carries the first tick tried,
    // even if a later one is tried for the name.
    QString m_shownPath;
    QByteArray m_buffer;
};

ComparisonCounts writeChanges(const QString& oldPath, const QString& newPath, ChangesWriter& writer,
                              const QSet<QByteArray>& plansLeftOut)
{
    return compareTables(
        oldPath, newPath,
        [&writer](LineChange change, const QString& line, const QList<int>& columns) {
            writer.writeLine(change, line, columns);
        },
        plansLeftOut);
}

}  // namespace

QString changesFileName(qint32 tick)
{
    return u"changes-%1.csv"_s.arg(tick);
}

QString changeWord(LineChange change)
{
    switch (change) {
        case LineChange::Added:
            return u"добавлена"_s;
        case LineChange::Removed:
            return u"удалена"_s;
        case LineChange::Changed:
            break;
    }
    // Returning after the switch gives every path a value without a default label, so the compiler
    // can still warn about an enumerator that has no case.
    return u"изменена"_s;
}

const QStringList& changesLeadingTitles()
{
    static const QStringList kTitles = {u"Изменение"_s, u"Изменённые столбцы"_s};
    return kTitles;
}

QString changesHeaderLine()
{
    // Starts with two quoted fields just as writeLine does, so convertChangesLine can cut the
    // header line like any other.
    return u"\""_s + changesLeadingTitles().join(u"\";\""_s) + u"\";"_s + headerLine();
}

QString changedColumnsText(const QList<int>& columns)
{
    QStringList titles;
    // Columns count from 1 and the list from 0: {4, 9} gives "Позиция; Количество".
    for (const int column : columns)
        titles.append(columnTitles().value(column - 1));
    return titles.join(kTitleJoint);
}

QList<int> columnsOfText(const QString& text)
{
    QList<int> columns;
    if (text.isEmpty())
        return columns;
    // No column title holds a semicolon, so splitting undoes the join exactly: "Позиция;
    // Количество" gives 4 and 9 again.
    for (const QString& title : text.split(kTitleJoint)) {
        const qsizetype index = columnTitles().indexOf(title);
        if (index >= 0)
            columns.append(static_cast<int>(index) + 1);
    }
    return columns;
}

ComparisonCounts writeChangesFile(const QString& oldPath, const QString& newPath, const QString& changesPath,
                                  const QSet<QByteArray>& plansLeftOut)
{
    const QFileInfo target(changesPath);
    ChangesWriter writer(target.absolutePath() + u'/', changesPath);
    const ComparisonCounts counts = writeChanges(oldPath, newPath, writer, plansLeftOut);
    // A name that is already taken shows up only here, after the whole comparison has run.
    writer.publish([&changesPath](const QString& part) -> platform::Outcome<QString> {
        const platform::Outcome<> renamed = platform::renameWithoutReplacing(part, changesPath);
        if (!renamed)
            return platform::failed(renamed.error());
        return changesPath;
    });
    return counts;
}

ComparisonSummary compareWithOldTable(const QString& oldPath, const QString& folder, const QString& tableFileName,
                                      const LogSink& log, const QStringList& plansLeftOut)
{
    // The links as the table holds them: trimmed, a double quote written as an apostrophe.
    QSet<QByteArray> links;
    for (const QString& link : plansLeftOut)
        links.insert(QString(link).replace(u'"', u'\'').trimmed().toUtf8());
    ComparisonSummary summary;
    summary.oldTable = QDir::toNativeSeparators(oldPath);
    // Counts distinct links after normalising, so a plan listed twice counts once.
    summary.plansNotCompared = links.size();
    const qint32 tick = platform::signedTickCount();
    const QDir dir(folder);
    ChangesWriter writer(folder, folder + changesFileName(tick));
    summary.counts = writeChanges(oldPath, dir.filePath(tableFileName), writer, links);
    // Under the tick of this moment, or the first later one whose name is free.
    summary.changesFile = writer.publish([&folder, tick](const QString& part) -> platform::Outcome<QString> {
        // The rename itself tests whether a name is free, which leaves no gap between a check and
        // the use of the name.
        const platform::Outcome<qint32> taken = platform::takeFreeTick(
            tick, [&folder](qint32 t) -> QString { return folder + changesFileName(t); },
            [&part](const QString& path) { return platform::renameWithoutReplacing(part, path); });
        if (!taken)
            return platform::failed(taken.error());
        return changesFileName(taken.value());
    });
    const ComparisonCounts& counts = summary.counts;
    QString line =
        u"Сравнение с таблицей %1: добавлено %2, удалено %3, изменено %4, без изменений %5; изменения записаны в "
        u"файл %6"_s.arg(summary.oldTable, QString::number(counts.added), QString::number(counts.removed),
                         QString::number(counts.changed), QString::number(counts.unchanged),
                         QDir::toNativeSeparators(folder + summary.changesFile));
    if (summary.plansNotCompared > 0)
        line += u"; позиции планов с недостающими данными не сравнивались: планов %1, строк %2"_s.arg(
            QString::number(summary.plansNotCompared), QString::number(counts.notCompared));
    // Logged after publish(), so the line names a file that already exists under that name.
    log(line);
    return summary;
}

}  // namespace output
