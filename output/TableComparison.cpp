#include "output/TableComparison.h"

#include "output/PositionsTable.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <iterator>
#include <vector>

namespace output {

using namespace Qt::StringLiterals;

namespace {

// The tables are compared as the UTF-8 bytes they hold: two valid UTF-8 texts
// are equal exactly when their bytes are, trimming the characters of code 32
// or below trims the same bytes (every byte of a longer character is 0x80 or
// above), and nothing is decoded but the lines that are reported.
using RawFields = std::array<QByteArrayView, kColumnCount>;

constexpr qsizetype kJointSize = 3;   // '";"'
constexpr int kIdentityJoint = 0x1f;  // a control character: never inside a trimmed value

constexpr size_t kPlanNumberColumn = 3;
constexpr size_t kPositionColumn = 4;
constexpr size_t kCodeColumn = 6;
constexpr size_t kPlanKindColumn = 23;
constexpr size_t kPlanLinkColumn = 24;

constexpr qint64 kReadChunk = qint64{64} * 1024;

unsigned unitAt(QStringView text, qsizetype at)
{
    return text[at].unicode();
}

unsigned unitAt(QByteArrayView text, qsizetype at)
{
    return static_cast<unsigned char>(text[at]);
}

qsizetype quoteFrom(QStringView text, qsizetype from)
{
    return text.indexOf(u'"', from);
}

qsizetype quoteFrom(QByteArrayView text, qsizetype from)
{
    if (from >= text.size())
        return -1;
    const void* found = std::memchr(text.data() + from, '"', static_cast<size_t>(text.size() - from));
    return found ? static_cast<const char*>(found) - text.data() : -1;
}

// Without leading and trailing characters of code 32 or below, as the table
// writer trims.
template <typename View>
View trimmed(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && unitAt(text, begin) <= 32)
        ++begin;
    while (end > begin && unitAt(text, end - 1) <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

// Where the next '";"' begins at or after from; -1 when none does. Looks for
// the quotes alone, which is much faster than a search for the three
// characters: most of a line holds no quote.
template <typename View>
qsizetype nextJoint(View body, qsizetype from)
{
    for (;;) {
        const qsizetype quote = quoteFrom(body, from);
        if (quote < 0 || quote + 2 >= body.size())
            return -1;
        if (unitAt(body, quote + 1) == ';' && unitAt(body, quote + 2) == '"')
            return quote;
        from = quote + 1;
    }
}

template <typename View>
std::array<View, kColumnCount> splitFields(View line)
{
    View body = line;
    if (!body.isEmpty())
        body = body.sliced(1);
    if (!body.isEmpty())
        body.chop(1);
    std::array<View, kColumnCount> fields;
    qsizetype from = 0;
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        const qsizetype joint = nextJoint(body, from);
        if (joint < 0) {
            fields[i] = body.sliced(from);
            return fields;
        }
        fields[i] = body.sliced(from, joint - from);
        from = joint + kJointSize;
    }
    fields.back() = body.sliced(from);
    return fields;
}

template <typename Text, typename View>
Text identityOf(const std::array<View, kColumnCount>& fields)
{
    const View parts[] = {trimmed(fields[kPlanKindColumn - 1]), trimmed(fields[kPlanNumberColumn - 1]),
                          trimmed(fields[kPositionColumn - 1]), trimmed(fields[kCodeColumn - 1])};
    Text identity;
    identity.reserve(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 3);
    identity.append(parts[0]);
    for (size_t i = 1; i < std::size(parts); ++i)
        identity.append(typename Text::value_type(kIdentityJoint)).append(parts[i]);
    return identity;
}

template <typename View>
QList<int> changedColumnsOf(const std::array<View, kColumnCount>& before, const std::array<View, kColumnCount>& after)
{
    QList<int> columns;
    // Column 1, the key phrase, is left out.
    for (size_t column = 2; column <= before.size(); ++column) {
        if (trimmed(before[column - 1]) != trimmed(after[column - 1]))
            columns.append(static_cast<int>(column));
    }
    return columns;
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool leftOut(const RawFields& fields, const QSet<QByteArray>& plansLeftOut)
{
    return !plansLeftOut.isEmpty() && plansLeftOut.contains(trimmed(fields[kPlanLinkColumn - 1]).toByteArray());
}

// The old table in memory: its lines in file order, and for each identity the
// lines not yet paired, chained in file order.
class OldTableIndex {
public:
    // Lines of the plans left out are counted, not kept.
    OldTableIndex(const QString& path, const QSet<QByteArray>& plansLeftOut)
    {
        PositionsTableReader reader(path);
        QByteArray line;
        while (reader.readLine(line)) {
            if (leftOut(splitFields(QByteArrayView(line)), plansLeftOut))
                ++m_leftOut;
            else
                add(line);
        }
    }

    // The index of the first unpaired old line of identity, taken off its
    // chain; -1 when there is none.
    qsizetype takeFirst(const QByteArray& identity)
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

    const QByteArray& line(qsizetype index) const { return m_lines[static_cast<size_t>(index)]; }
    qsizetype size() const { return static_cast<qsizetype>(m_lines.size()); }
    bool paired(qsizetype index) const { return m_paired[static_cast<size_t>(index)]; }
    qint64 leftOutLines() const { return m_leftOut; }

private:
    struct Chain {
        qsizetype first = -1;
        qsizetype last = -1;
    };

    void add(const QByteArray& line)
    {
        const auto index = static_cast<qsizetype>(m_lines.size());
        // A copy of its own, exactly as long as the line: the reader keeps
        // its buffer (and its spare room) for the next line.
        m_lines.push_back(line);
        m_lines.back().squeeze();
        m_next.push_back(-1);
        m_paired.push_back(false);
        Chain& chain = m_chains[identityOf<QByteArray>(splitFields(QByteArrayView(line)))];
        if (chain.last < 0)
            chain.first = index;
        else
            m_next[static_cast<size_t>(chain.last)] = index;
        chain.last = index;
    }

    std::vector<QByteArray> m_lines;
    std::vector<qsizetype> m_next;
    std::vector<bool> m_paired;
    QHash<QByteArray, Chain> m_chains;
    qint64 m_leftOut = 0;
};

}  // namespace

TableLineFields splitTableLine(QStringView line)
{
    return splitFields(line);
}

QString positionIdentity(const TableLineFields& fields)
{
    return identityOf<QString>(fields);
}

QList<int> changedColumns(const TableLineFields& before, const TableLineFields& after)
{
    return changedColumnsOf(before, after);
}

PositionsTableReader::PositionsTableReader(const QString& path, qint64 tableLimit, qint64 lineLimit)
    : m_file(path), m_tableLimit(tableLimit), m_lineLimit(lineLimit)
{
    // Looked at before it is opened: opening a pipe would wait for a writer,
    // and a device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw platform::Failure(
            u"Файл \"%1\" не таблица позиций: это не обычный файл (папка, устройство или канал)"_s.arg(
                displayPath(path)));
    if (info.exists() && info.size() > tableLimit)
        throw platform::Failure(u"Файл \"%1\" слишком велик для сравнения: %2 байт, допускается не более %3"_s.arg(
            displayPath(path), QString::number(info.size()), QString::number(tableLimit)));
    if (!m_file.open(QIODevice::ReadOnly))
        throw platform::Failure(u"Не удалось открыть файл \"%1\": %2"_s.arg(displayPath(path), m_file.errorString()));
    checkHeader();
}

void PositionsTableReader::checkHeader()
{
    const QString path = m_file.fileName();
    QByteArray bytes;
    if (!readAnyLine(bytes))
        throw platform::Failure(u"Файл \"%1\" не таблица позиций: он пуст"_s.arg(displayPath(path)));
    const QString header = QString::fromUtf8(bytes);
    const TableLineFields fields = splitTableLine(header);
    const QStringList& titles = columnTitles();
    bool isHeader = header.startsWith(u'"') && header.endsWith(u'"');
    for (qsizetype column = 1; isHeader && column <= titles.size(); ++column)
        isHeader = trimmed(fields[static_cast<size_t>(column - 1)]) == titles.at(column - 1);
    if (!isHeader) {
        throw platform::Failure(
            u"Файл \"%1\" не таблица позиций: его первая строка не заголовок из %2 столбцов таблицы позиций"_s.arg(
                displayPath(path), QString::number(titles.size())));
    }
}

bool PositionsTableReader::fill()
{
    m_buffer.resize(kReadChunk);
    const qint64 got = m_file.read(m_buffer.data(), kReadChunk);
    if (got < 0)
        throw platform::Failure(
            u"Не удалось прочитать файл \"%1\": %2"_s.arg(displayPath(m_file.fileName()), m_file.errorString()));
    m_buffer.resize(got);
    m_pos = 0;
    // A file that grows while it is read is held to the same bound.
    m_bytesRead += got;
    if (m_bytesRead > m_tableLimit)
        throw platform::Failure(u"Файл \"%1\" слишком велик для сравнения: больше %2 байт"_s.arg(
            displayPath(m_file.fileName()), QString::number(m_tableLimit)));
    if (m_atStart) {
        m_atStart = false;
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    return got > 0;
}

bool PositionsTableReader::readAnyLine(QByteArray& line)
{
    // Emptied, not released: the caller's buffer is reused line after line.
    line.resize(0);
    bool haveLine = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return haveLine;
        if (m_pos >= m_buffer.size())
            continue;  // a first chunk that held the byte-order mark only
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (m_buffer.at(m_pos) == '\n') {
                ++m_pos;
                continue;
            }
        }
        haveLine = true;
        const char* data = m_buffer.constData();
        qsizetype end = m_pos;
        while (end < m_buffer.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        line.append(data + m_pos, end - m_pos);
        if (line.size() > m_lineLimit) {
            throw platform::Failure(u"Файл \"%1\" не таблица позиций: строка %2 длиннее %3 байт"_s.arg(
                displayPath(m_file.fileName()), QString::number(m_lineNumber + 1), QString::number(m_lineLimit)));
        }
        if (end < m_buffer.size()) {
            ++m_lineNumber;
            m_skipLineFeed = data[end] == '\r';
            m_pos = end + 1;
            return true;
        }
        m_pos = end;
    }
}

bool PositionsTableReader::readLine(QByteArray& line)
{
    while (readAnyLine(line)) {
        if (!trimmed(QByteArrayView(line)).isEmpty())
            return true;
    }
    return false;
}

ComparisonCounts compareTables(const QString& oldPath, const QString& newPath, const ChangeSink& sink,
                               const QSet<QByteArray>& plansLeftOut)
{
    // The new table is checked first, so that a table that is no table fails
    // before the old one is read into memory.
    PositionsTableReader newTable(newPath);
    OldTableIndex oldTable(oldPath, plansLeftOut);

    ComparisonCounts counts;
    counts.notCompared = oldTable.leftOutLines();
    QByteArray line;
    while (newTable.readLine(line)) {
        const RawFields fields = splitFields(QByteArrayView(line));
        if (leftOut(fields, plansLeftOut)) {
            ++counts.notCompared;
            continue;
        }
        const qsizetype paired = oldTable.takeFirst(identityOf<QByteArray>(fields));
        if (paired < 0) {
            ++counts.added;
            sink(LineChange::Added, QString::fromUtf8(line), {});
            continue;
        }
        const QList<int> columns = changedColumnsOf(splitFields(QByteArrayView(oldTable.line(paired))), fields);
        if (columns.isEmpty()) {
            ++counts.unchanged;
            continue;
        }
        ++counts.changed;
        sink(LineChange::Changed, QString::fromUtf8(line), columns);
    }
    for (qsizetype index = 0; index < oldTable.size(); ++index) {
        if (oldTable.paired(index))
            continue;
        ++counts.removed;
        sink(LineChange::Removed, QString::fromUtf8(oldTable.line(index)), {});
    }
    return counts;
}

}  // namespace output
