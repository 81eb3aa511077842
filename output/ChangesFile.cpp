#include "output/ChangesFile.h"

#include "output/PositionsTable.h"
#include "platform/Failure.h"
#include "platform/Tick.h"

#include <QDir>
#include <QSaveFile>

namespace output {

using namespace Qt::StringLiterals;

namespace {

const QString kTitleJoint = u"; "_s;
// Written to the file in pieces of about this size.
constexpr qsizetype kWriteChunk = qsizetype{64} * 1024;

// Writes the changes file through a buffer; the file replaces its destination
// only when commit() has written all of it.
class ChangesWriter {
public:
    explicit ChangesWriter(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
        m_buffer.reserve(kWriteChunk * 2);
        m_buffer.append("\xEF\xBB\xBF");
        append(changesHeaderLine());
    }

    void writeLine(LineChange change, const QString& line, const QList<int>& columns)
    {
        const QString leading = u"\""_s + changeWord(change) + u"\";\""_s + changedColumnsText(columns) + u"\";"_s;
        m_buffer.append(leading.toUtf8()).append(line.toUtf8()).append("\r\n");
        if (m_buffer.size() >= kWriteChunk)
            flush();
    }

    void commit()
    {
        flush();
        if (!m_file.commit())
            fail();
    }

private:
    void append(const QString& line) { m_buffer.append(line.toUtf8()).append("\r\n"); }

    void flush()
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            fail();
        m_buffer.clear();
    }

    [[noreturn]] void fail()
    {
        throw platform::Failure(u"Не удалось записать файл изменений \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    }

    QSaveFile m_file;
    QByteArray m_buffer;
};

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
    return u"изменена"_s;
}

const QStringList& changesLeadingTitles()
{
    static const QStringList kTitles = {u"Изменение"_s, u"Изменённые столбцы"_s};
    return kTitles;
}

QString changesHeaderLine()
{
    return u"\""_s + changesLeadingTitles().join(u"\";\""_s) + u"\";"_s + headerLine();
}

QString changedColumnsText(const QList<int>& columns)
{
    QStringList titles;
    for (const int column : columns)
        titles.append(columnTitles().value(column - 1));
    return titles.join(kTitleJoint);
}

QList<int> columnsOfText(const QString& text)
{
    QList<int> columns;
    if (text.isEmpty())
        return columns;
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
    ChangesWriter writer(changesPath);
    const ComparisonCounts counts = compareTables(
        oldPath, newPath,
        [&writer](LineChange change, const QString& line, const QList<int>& columns) {
            writer.writeLine(change, line, columns);
        },
        plansLeftOut);
    writer.commit();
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
    summary.changesFile = changesFileName(platform::signedTickCount());
    summary.plansNotCompared = links.size();
    const QDir dir(folder);
    summary.counts = writeChangesFile(oldPath, dir.filePath(tableFileName), dir.filePath(summary.changesFile), links);
    const ComparisonCounts& counts = summary.counts;
    QString line =
        u"Сравнение с таблицей %1: добавлено %2, удалено %3, изменено %4, без изменений %5; изменения записаны в "
        u"файл %6"_s.arg(summary.oldTable, QString::number(counts.added), QString::number(counts.removed),
                         QString::number(counts.changed), QString::number(counts.unchanged),
                         folder + summary.changesFile);
    if (summary.plansNotCompared > 0)
        line += u"; позиции планов с недостающими данными не сравнивались: планов %1, строк %2"_s.arg(
            QString::number(summary.plansNotCompared), QString::number(counts.notCompared));
    log(line);
    return summary;
}

}  // namespace output
