/*
 * Writes and reads back the line-by-line JSON journal that lets an interrupted run go on. Writing
 * begins with start() for a new run, or with resume() or reopen() for an old one; the record
 * methods then each build one object and pass it to append(), which syncs it to disk or throws.
 * Reading goes the other way: readJournal() drops an unfinished last line, parses the rest in
 * order and folds each record into a JournalState. Both sides rely on one rule: a record counts
 * only once its line break is there. Other functions answer questions about that state and compare
 * portals.
 */
#include "harvest/record/RunJournal.h"

#include "harvest/record/InputsJson.h"
#include "harvest/record/JournalRecord.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"
#include "platform/FileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// The journal is read whole; a run of hundreds of key phrases writes a few
// megabytes at most.
constexpr qint64 kMaxJournalBytes = qint64{256} * 1024 * 1024;

QJsonArray toArray(const QStringList& lines)
{
    QJsonArray array;
    for (const QString& line : lines)
        array.append(line);
    return array;
}

[[noreturn]] void failWriting(const QFile& file)
{
    throw platform::Failure(u"Не удалось записать журнал сбора "_s + file.fileName() + u": "_s + file.errorString());
}

std::unique_ptr<QFile> openForWriting(const QString& path, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(mode | QIODevice::WriteOnly))
        failWriting(*file);
    return file;
}

// The length of bytes up to and including its last line break: what stays of
// a journal whose last record may be torn.
qsizetype wholeRecordsLength(const QByteArray& bytes)
{
    // Example: ab, LF, cd gives 3. Without any line break lastIndexOf is -1, so the length is 0
    // and nothing is kept.
    return bytes.lastIndexOf('\n') + 1;
}

}  // namespace

QString RunJournal::fileNameFor(const QString& tableFileName)
{
    QString name = tableFileName;
    // A name with another ending keeps it and just gains the suffix.
    if (name.endsWith(u".csv"_s))
        name.chop(4);
    return name + u".journal"_s;
}

RunJournal::RunJournal(std::unique_ptr<QFile> file) : m_file(std::move(file))
{
}

std::unique_ptr<RunJournal> RunJournal::start(const QString& folder, const QString& tableFileName,
                                              const ControlSnapshot& inputs, const QString& portal, qint64 tableBytes,
                                              const QByteArray& tableChecksum)
{
    // Created only where nothing has its name: a file or a link placed there
    // is never written through or truncated.
    const QString path = folder + fileNameFor(tableFileName);
    platform::Outcome<std::unique_ptr<QFile>> file = platform::createNewFile(path, QIODevice::Unbuffered);
    if (!file)
        throw platform::Failure(u"Не удалось создать журнал сбора "_s + path + u": "_s + file.error());
    auto journal = std::make_unique<RunJournal>(std::move(file).value());
    QJsonObject record = inputsJson(inputs, InputsFormat::Journal);
    record.insert(u"r"_s, u"run"_s);
    record.insert(u"table"_s, tableFileName);
    record.insert(u"portal"_s, journalPortal(portal));
    record.insert(u"bytes"_s, tableBytes);
    if (!tableChecksum.isEmpty())
        record.insert(u"sha256"_s, QString::fromLatin1(tableChecksum));
    // The run record has to be first: readJournal() rejects a journal that begins with anything
    // else.
    journal->append(QJsonDocument(record).toJson(QJsonDocument::Compact));
    return journal;
}

std::unique_ptr<RunJournal> RunJournal::resume(const QString& folder, const QString& tableFileName, qint64 tableBytes)
{
    std::unique_ptr<RunJournal> journal = reopen(folder, tableFileName);
    journal->recordResume(tableBytes);
    return journal;
}

std::unique_ptr<RunJournal> RunJournal::reopen(const QString& folder, const QString& tableFileName)
{
    const QString path = folder + fileNameFor(tableFileName);
    // ReadOnly is needed for the reading below and also keeps the content: a file opened with
    // WriteOnly alone is truncated.
    auto file = openForWriting(path, QIODevice::ReadOnly | QIODevice::Unbuffered);
    const qsizetype whole = wholeRecordsLength(file->readAll());
    // The torn piece is cut off before anything is appended; otherwise the next record would join
    // it on one line and the journal would read as damaged.
    if (!file->resize(whole) || !file->seek(whole))
        failWriting(*file);
    return std::make_unique<RunJournal>(std::move(file));
}

void RunJournal::recordResume(qint64 tableBytes)
{
    append(QJsonDocument(QJsonObject{{u"r"_s, u"resume"_s}, {u"bytes"_s, tableBytes}}).toJson(QJsonDocument::Compact));
}

void RunJournal::recordRewrite(qint64 tableBytes, const QByteArray& tableChecksum, qint64 lines)
{
    append(QJsonDocument(QJsonObject{{u"r"_s, u"rewrite"_s},
                                     {u"bytes"_s, tableBytes},
                                     {u"sha256"_s, QString::fromLatin1(tableChecksum)},
                                     {u"lines"_s, lines}})
               .toJson(QJsonDocument::Compact));
}

void RunJournal::recordSearched(int line, const QStringList& links, const QStringList& lostPages)
{
    QJsonObject record{{u"r"_s, u"searched"_s}, {u"line"_s, line}, {u"links"_s, toArray(links)}};
    if (!lostPages.isEmpty())
        record.insert(u"lostPages"_s, toArray(lostPages));
    append(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void RunJournal::recordPlan(int line, PlanKind kind, const QString& link, int lines, qint64 tableBytes,
                            const QByteArray& tableChecksum, bool lost)
{
    QJsonObject record{{u"r"_s, u"plan"_s}, {u"line"_s, line},   {u"kind"_s, planKindName(kind)},
                       {u"link"_s, link},   {u"lines"_s, lines}, {u"bytes"_s, tableBytes}};
    if (!tableChecksum.isEmpty())
        record.insert(u"sha256"_s, QString::fromLatin1(tableChecksum));
    if (lost)
        record.insert(u"lost"_s, true);
    append(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void RunJournal::recordKeyPhraseDone(int line)
{
    append(QJsonDocument(QJsonObject{{u"r"_s, u"keyDone"_s}, {u"line"_s, line}}).toJson(QJsonDocument::Compact));
}

void RunJournal::recordEnd(const QString& end)
{
    append(QJsonDocument(QJsonObject{{u"r"_s, u"end"_s}, {u"end"_s, end}}).toJson(QJsonDocument::Compact));
}

void RunJournal::append(const QByteArray& record)
{
    // Compact JSON escapes line breaks inside strings, so the one added here is the only one in
    // the record. Being last, it is missing from a record cut short, which is how reading tells a
    // torn one.
    const QByteArray line = record + '\n';
    if (m_file->write(line) != line.size() || !platform::syncToDisk(*m_file))
        failWriting(*m_file);
}

QString journalPlanKey(int line, PlanKind kind, const QString& link)
{
    // The line number is part of the key, so a link found under two key phrases, or under one
    // listed twice, has a key for each.
    return QString::number(line) + u' ' + planKindName(kind) + u' ' + link;
}

bool JournalState::planFinished(int line, PlanKind kind, const QString& link) const
{
    return m_finishedPlans.contains(journalPlanKey(line, kind, link));
}

void JournalState::addFinishedPlan(int line, PlanKind kind, const QString& link)
{
    m_finishedPlans.insert(journalPlanKey(line, kind, link));
    // A plan lost earlier and finished now leaves the list of losses, so dataMissing() no longer
    // counts it.
    lostPlans.removeAll(PlanRef{line, kind, link});
}

void JournalState::addLostPlan(int line, PlanKind kind, const QString& link)
{
    const PlanRef plan{line, kind, link};
    // A plan lost again keeps its first place and is listed once.
    if (!lostPlans.contains(plan))
        lostPlans.append(plan);
}

bool JournalState::holdsLostLines() const
{
    qint64 begin = 0;
    for (const TableSegment& segment : segments) {
        // A lost plan that wrote nothing ends where the piece before it did, so there is nothing
        // to take out: ends 100 and 100 (lost) give false, 100 and 130 (lost) give true.
        if (segment.lost && segment.end > begin)
            return true;
        begin = segment.end;
    }
    return false;
}

QString journalPortal(const QString& portal)
{
    const QUrl url(portal);
    // An address that does not parse becomes empty, which samePortal() treats as unknown when it
    // comes from the journal.
    if (!url.isValid())
        return QString();
    return url.adjusted(QUrl::RemoveUserInfo).toString();
}

platform::Outcome<> samePortal(const JournalState& state, const QString& portal)
{
    const QString given = journalPortal(portal);
    // The comparison is of plain text, so a differing trailing slash makes two portals.
    if (state.portal.isEmpty() || state.portal == given)
        return {};
    return platform::failed(u"прерванный сбор шёл с порталом "_s + journalPortal(state.portal) +
                            u", а сейчас задан портал "_s + given +
                            u"; продолжать его можно только с тем же порталом (PLAN_HARVESTER_PORTAL)"_s);
}

platform::Outcome<JournalState> readJournal(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        return platform::failed(u"нет журнала сбора "_s + path);
    const QFileInfo info(path);
    if (info.isDir())
        return platform::failed(u"журнал сбора "_s + path + u" — папка, а не файл"_s);
    // A device or a FIFO could block the reading or never end.
    if (!info.isFile())
        return platform::failed(u"журнал сбора "_s + path + u" — не обычный файл (устройство или канал)"_s);
    if (!file.open(QIODevice::ReadOnly))
        return platform::failed(u"не удалось прочитать журнал сбора "_s + path + u": "_s + file.errorString());
    // Checked before readAll() so that an oversized file is not loaded into memory.
    if (file.size() > kMaxJournalBytes)
        return platform::failed(u"журнал сбора "_s + path + u" слишком велик"_s);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return platform::failed(u"не удалось прочитать журнал сбора "_s + path + u": "_s + file.errorString());
    bytes.truncate(wholeRecordsLength(bytes));

    JournalState state;
    const QList<QByteArray> lines = bytes.split('\n');
    // The text ends with a line break, so split() gives an empty last piece that the loop skips:
    // two records make three pieces. An empty journal makes one piece, runs no round and fails at
    // the check of the table name below.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(lines.at(i), &error);
        // A document that is no object yields an empty one here, so kind is empty and the check
        // below catches it.
        const QString kind = document.object().value(u"r"_s).toString();
        if (error.error != QJsonParseError::NoError || !document.isObject() || kind.isEmpty())
            return platform::failed(u"журнал сбора "_s + path + u" повреждён в строке "_s + QString::number(i + 1));
        if (i == 0 && kind != u"run"_s)
            return platform::failed(u"журнал сбора "_s + path + u" не начинается с записи о сборе"_s);
        // Records are applied in file order, since later ones can undo earlier ones, such as a
        // plan finished after being lost.
        const platform::Outcome<> applied = applyJournalRecord(document.object(), i == 0, state);
        if (!applied) {
            return platform::failed(u"журнал сбора "_s + path + u" повреждён в строке "_s + QString::number(i + 1) +
                                    u": "_s + applied.error());
        }
    }
    if (state.tableFileName.isEmpty())
        return platform::failed(u"в журнале сбора "_s + path + u" нет записи о сборе"_s);
    return state;
}

}  // namespace harvest
