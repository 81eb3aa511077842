#include "output/TableComparison.h"

#include "output/PositionsTable.h"
#include "platform/Failure.h"

#include <QDir>
#include <QHash>

#include <vector>

namespace output {

using namespace Qt::StringLiterals;

namespace {

// Neighbouring fields of a table line are joined by quote, semicolon, quote.
constexpr QStringView kFieldJoint = u"\";\"";
// Joins the parts of an identity; a control character, so it is never part of
// a trimmed value.
constexpr QChar kIdentityJoint = u'\x1f';

constexpr qsizetype kPlanNumberColumn = 3;
constexpr qsizetype kPositionColumn = 4;
constexpr qsizetype kCodeColumn = 6;
constexpr qsizetype kPlanKindColumn = 23;

QStringView field(const TableLineFields& fields, qsizetype column)
{
    return fields[static_cast<size_t>(column - 1)];
}

// Without leading and trailing characters of code 32 or below, as the table
// writer trims.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

// Where the next '";"' begins at or after from; -1 when none does. Looks for
// the quotes alone, which is much faster than a search for the three
// characters: most of a line holds no quote.
qsizetype nextJoint(QStringView body, qsizetype from)
{
    for (;;) {
        const qsizetype quote = body.indexOf(u'"', from);
        if (quote < 0 || quote + 2 >= body.size())
            return -1;
        if (body[quote + 1] == u';' && body[quote + 2] == u'"')
            return quote;
        from = quote + 1;
    }
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void checkHeader(const QString& path, TableLineReader& lines)
{
    QString header;
    if (!lines.readLine(header))
        throw platform::Failure(u"Файл \"%1\" не таблица позиций: он пуст"_s.arg(displayPath(path)));
    const TableLineFields fields = splitTableLine(header);
    const QStringList& titles = columnTitles();
    bool isHeader = header.startsWith(u'"') && header.endsWith(u'"');
    for (qsizetype column = 1; isHeader && column <= titles.size(); ++column)
        isHeader = trimmed(field(fields, column)) == titles.at(column - 1);
    if (!isHeader) {
        throw platform::Failure(
            u"Файл \"%1\" не таблица позиций: его первая строка не заголовок из %2 столбцов таблицы позиций"_s.arg(
                displayPath(path), QString::number(titles.size())));
    }
}

// The old table in memory: its lines in file order, and for each identity the
// lines not yet paired, chained in file order.
class OldTableIndex {
public:
    explicit OldTableIndex(const QString& path)
    {
        PositionsTableReader reader(path);
        QString line;
        while (reader.readLine(line))
            add(line);
    }

    // The index of the first unpaired old line of identity, taken off its
    // chain; -1 when there is none.
    qsizetype takeFirst(const QString& identity)
    {
        const auto found = m_chains.find(identity);
        if (found == m_chains.end())
            return -1;
        const qsizetype index = found->first;
        const qsizetype next = m_next[static_cast<size_t>(index)];
        if (next < 0)
            m_chains.erase(found);
        else
            found->first = next;
        m_paired[static_cast<size_t>(index)] = true;
        return index;
    }

    const QString& line(qsizetype index) const { return m_lines[static_cast<size_t>(index)]; }
    qsizetype size() const { return static_cast<qsizetype>(m_lines.size()); }
    bool paired(qsizetype index) const { return m_paired[static_cast<size_t>(index)]; }

private:
    struct Chain {
        qsizetype first = -1;
        qsizetype last = -1;
    };

    void add(const QString& line)
    {
        const auto index = static_cast<qsizetype>(m_lines.size());
        // A copy of its own, exactly as long as the line: the reader keeps
        // its string (and its spare room) for the next line.
        m_lines.push_back(line);
        m_lines.back().squeeze();
        m_next.push_back(-1);
        m_paired.push_back(false);
        Chain& chain = m_chains[positionIdentity(splitTableLine(line))];
        if (chain.last < 0)
            chain.first = index;
        else
            m_next[static_cast<size_t>(chain.last)] = index;
        chain.last = index;
    }

    std::vector<QString> m_lines;
    std::vector<qsizetype> m_next;
    std::vector<bool> m_paired;
    QHash<QString, Chain> m_chains;
};

}  // namespace

TableLineFields splitTableLine(QStringView line)
{
    QStringView body = line;
    if (!body.isEmpty())
        body = body.sliced(1);
    if (!body.isEmpty())
        body.chop(1);
    TableLineFields fields;
    qsizetype from = 0;
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        const qsizetype joint = nextJoint(body, from);
        if (joint < 0) {
            fields[i] = body.sliced(from);
            from = body.size();
            return fields;
        }
        fields[i] = body.sliced(from, joint - from);
        from = joint + kFieldJoint.size();
    }
    fields.back() = body.sliced(from);
    return fields;
}

QString positionIdentity(const TableLineFields& fields)
{
    const QStringView kind = trimmed(field(fields, kPlanKindColumn));
    const QStringView plan = trimmed(field(fields, kPlanNumberColumn));
    const QStringView position = trimmed(field(fields, kPositionColumn));
    const QStringView code = trimmed(field(fields, kCodeColumn));
    QString identity;
    identity.reserve(kind.size() + plan.size() + position.size() + code.size() + 3);
    identity.append(kind).append(kIdentityJoint).append(plan).append(kIdentityJoint);
    identity.append(position).append(kIdentityJoint).append(code);
    return identity;
}

QList<int> changedColumns(const TableLineFields& before, const TableLineFields& after)
{
    QList<int> columns;
    // Column 1, the key phrase, is left out.
    for (int column = 2; column <= static_cast<int>(before.size()); ++column) {
        if (trimmed(field(before, column)) != trimmed(field(after, column)))
            columns.append(column);
    }
    return columns;
}

PositionsTableReader::PositionsTableReader(const QString& path) : m_lines(path)
{
    checkHeader(path, m_lines);
}

bool PositionsTableReader::readLine(QString& line)
{
    while (m_lines.readLine(line)) {
        if (!trimmed(line).isEmpty())
            return true;
    }
    return false;
}

ComparisonCounts compareTables(const QString& oldPath, const QString& newPath, const ChangeSink& sink)
{
    // The new table is checked first, so that a table that is no table fails
    // before the old one is read into memory.
    PositionsTableReader newTable(newPath);
    OldTableIndex oldTable(oldPath);

    ComparisonCounts counts;
    QString line;
    while (newTable.readLine(line)) {
        const TableLineFields fields = splitTableLine(line);
        const qsizetype paired = oldTable.takeFirst(positionIdentity(fields));
        if (paired < 0) {
            ++counts.added;
            sink(LineChange::Added, line, {});
            continue;
        }
        const QList<int> columns = changedColumns(splitTableLine(oldTable.line(paired)), fields);
        if (columns.isEmpty()) {
            ++counts.unchanged;
            continue;
        }
        ++counts.changed;
        sink(LineChange::Changed, line, columns);
    }
    for (qsizetype index = 0; index < oldTable.size(); ++index) {
        if (oldTable.paired(index))
            continue;
        ++counts.removed;
        sink(LineChange::Removed, oldTable.line(index), {});
    }
    return counts;
}

}  // namespace output
