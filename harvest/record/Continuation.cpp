#include "harvest/record/Continuation.h"

#include "harvest/record/LostLines.h"
#include "harvest/record/TableChecksum.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"

#include "markup/uLib.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace harvest {

Continuation::Continuation(JournalState state) : m_state(std::move(state))
{
}

void Continuation::releaseTableLock()
{
    m_state.tableLock.reset();
    m_replacedTableLock.reset();
}

void Continuation::takeOutLostLines(const QString& folder, RunJournal* journal,
                                    const std::function<void(const QString&)>& log)
{
    if (!m_state.holdsLostLines())
        return;
    const QString tablePath = folder + m_state.tableFileName;
    const QString failure =
        u"Не удалось убрать из таблицы "_s + tablePath + u" строки планов с недостающими данными: "_s;
    platform::Outcome<TableWithoutLostLines> copy = writeTableWithoutLostLines(folder, m_state);
    if (!copy)
        throw platform::Failure(failure + copy.error());
    const TableWithoutLostLines& table = copy.value();
    // Journaled before the table is replaced: a run that ends in between
    // leaves the old table, which the journal's state before the rewrite
    // still describes.
    if (journal != nullptr) {
        try {
            journal->recordRewrite(table.bytes, table.sha256, table.lines);
        } catch (...) {
            QFile::remove(table.path);
            throw;
        }
    }
#ifdef Q_OS_WIN
    // Windows replaces no file that is open, not even through a handle that
    // lets it be deleted: the old table's lock goes first. Another run that
    // took it in between would hold the old table open, so the replacing
    // fails and says so; the copy that replaces it is locked already.
    m_state.tableLock.reset();
#endif
    const platform::Outcome<> replaced = platform::replaceFile(table.path, tablePath);
    if (!replaced) {
        QFile::remove(table.path);
        throw platform::Failure(failure + replaced.error());
    }
    const qint64 dropped = m_state.linesWritten - table.lines;
    m_replacedTableLock = std::move(m_state.tableLock);
    m_state.tableLock = table.lock;
    m_state.segments = {{table.bytes, table.sha256}};
    m_state.tableBytes = table.bytes;
    m_state.linesWritten = table.lines;
    if (log) {
        log(u"Из таблицы убраны строки планов с недостающими данными ("_s + QString::number(dropped) +
            u"): эти планы загружаются заново"_s);
    }
}

bool Continuation::searchFinishedWhole(int keyLine) const
{
    return m_state.finishedKeyPhrases.contains(keyLine) && !m_state.lostPages.contains(keyLine);
}

bool Continuation::passesOverKeyPhrase(int keyLine) const
{
    return searchFinishedWhole(keyLine) && lostPlansOf(keyLine).isEmpty();
}

bool Continuation::retriesOnlyLostPlans(int keyLine) const
{
    return searchFinishedWhole(keyLine) && !lostPlansOf(keyLine).isEmpty();
}

QList<JournalState::PlanRef> Continuation::lostPlansOf(int keyLine) const
{
    QList<JournalState::PlanRef> plans;
    for (const JournalState::PlanRef& plan : m_state.lostPlans) {
        if (plan.line == keyLine)
            plans.append(plan);
    }
    return plans;
}

void Continuation::planWalked(int keyLine, PlanKind kind, const QString& link, bool lost)
{
    const QString key = journalPlanKey(keyLine, kind, link);
    m_plansRetried.insert(key);
    if (lost)
        m_plansRecovered.remove(key);
    else
        m_plansRecovered.insert(key);
}

void Continuation::keyPhraseSearched(int keyLine, int pagesLost)
{
    m_pagesLostAgain.insert(keyLine, pagesLost);
}

Recovery Continuation::recovery() const
{
    Recovery recovery;
    for (const JournalState::PlanRef& plan : m_state.lostPlans) {
        const QString key = journalPlanKey(plan.line, plan.kind, plan.link);
        ++recovery.plansLost;
        if (m_plansRecovered.contains(key))
            ++recovery.plansRecovered;
        else if (!m_plansRetried.contains(key))
            ++recovery.plansNotRetried;
    }
    for (auto page = m_state.lostPages.cbegin(); page != m_state.lostPages.cend(); ++page) {
        const int before = static_cast<int>(page.value().size());
        recovery.pagesLost += before;
        const auto again = m_pagesLostAgain.constFind(page.key());
        if (again == m_pagesLostAgain.cend())
            recovery.pagesNotRetried += before;
        else
            recovery.pagesRecovered += std::max(0, before - again.value());
    }
    return recovery;
}

bool Continuation::passesOverPlan(int keyLine, PlanKind kind, const QString& link) const
{
    return m_state.planFinished(keyLine, kind, link);
}

QString Continuation::beginningLine(const QStringList& keyLines) const
{
    const QString written = u"; строк позиций в таблице уже: "_s + QString::number(m_state.linesWritten);
    for (qsizetype i = 0; i < keyLines.size(); ++i) {
        const QString& key = keyLines.at(i);
        if (!markup::trimControls(key).isEmpty() && !passesOverKeyPhrase(static_cast<int>(i))) {
            return u"Продолжаем прерванный сбор с ключевой фразы <"_s + key + u"> (строка "_s + QString::number(i + 1) +
                   u" списка)"_s + written;
        }
    }
    return u"Продолжаем прерванный сбор: все ключевые фразы уже обработаны"_s + written;
}

QString Continuation::keyPhrasePassedOverLine(const QString& keyPhrase)
{
    return u"Ключевая фраза <"_s + keyPhrase + u"> обработана до остановки, пропускаем"_s;
}

QString Continuation::planPassedOverLine(const QString& link)
{
    return u"План "_s + link + u" обработан до остановки, пропускаем"_s;
}

namespace {

// Whether the table at tablePath holds what state records: at least its
// bytes, and those bytes as recorded.
platform::Outcome<> tableAsRecorded(const QString& tablePath, const JournalState& state)
{
    const qint64 size = QFileInfo(tablePath).size();
    if (size < state.tableBytes) {
        return platform::failed(u"в таблице "_s + tablePath + u" меньше данных, чем записано в журнале сбора ("_s +
                                QString::number(size) + u" байт вместо "_s + QString::number(state.tableBytes) +
                                u")"_s);
    }
    // The table up to that size must be the one the journal recorded (not
    // another table under its name, not edited since).
    return checkTableContent(tablePath, state);
}

}  // namespace

platform::Outcome<JournalState> resumableRun(const QString& tablePath)
{
    const QFileInfo table(tablePath);
    if (!table.isFile())
        return platform::failed(u"нет таблицы "_s + tablePath);
    // A run that still works on the table holds its lock: the table is not
    // continued a second time at once.
    platform::Outcome<std::shared_ptr<platform::FileLock>> lock = platform::FileLock::take(tablePath);
    if (!lock)
        return platform::failed(lock.error());
    const QString journalPath = table.absoluteDir().filePath(RunJournal::fileNameFor(table.fileName()));
    platform::Outcome<JournalState> read = readJournal(journalPath);
    if (!read)
        return read;
    JournalState state = std::move(read).value();
    if (state.tableFileName != table.fileName()) {
        return platform::failed(u"журнал сбора "_s + journalPath + u" относится к таблице "_s + state.tableFileName +
                                u", а не к "_s + table.fileName());
    }
    if (state.lastEnd == u"completed"_s && !state.dataMissing())
        return platform::failed(u"сбор в таблицу "_s + tablePath + u" уже завершён, продолжать нечего"_s);
    platform::Outcome<> recorded = tableAsRecorded(tablePath, state);
    // A continuation that ended between journaling a rewrite of the table
    // and replacing it left the table as it was before.
    if (!recorded && state.beforeRewrite && tableAsRecorded(tablePath, *state.beforeRewrite)) {
        // Copied out first: the state before is owned by the state it replaces.
        JournalState before = *state.beforeRewrite;
        state = std::move(before);
        recorded = {};
    }
    if (!recorded)
        return platform::failed(recorded.error());
    state.tableLock = std::move(lock).value();
    return state;
}

std::optional<UnfinishedRun> unfinishedRunIn(const QString& folder, const QStringList& keyLines, const QString& portal)
{
    const QDir dir(folder);
    const QFileInfoList journals = dir.entryInfoList({u"data*.journal"_s}, QDir::Files, QDir::Time);
    const auto sameHarvest = [&keyLines, &portal](const JournalState& state) {
        return state.inputs.keyLines == keyLines && samePortal(state, portal);
    };
    // A run that completed with data missing is offered only while no later
    // run of the key list has been made: the operator who started a new
    // harvest instead is not asked about the old one again.
    bool laterHarvest = false;
    for (const QFileInfo& journal : journals) {
        QString tableName = journal.fileName();
        tableName.chop(QStringLiteral(".journal").size());
        const QString tablePath = dir.filePath(tableName + u".csv"_s);
        platform::Outcome<JournalState> state = resumableRun(tablePath);
        if (state) {
            if (!sameHarvest(state.value()))
                continue;
            if (state.value().lastEnd != u"completed"_s || !laterHarvest)
                return UnfinishedRun{tablePath, std::move(state).value()};
            laterHarvest = true;
            continue;
        }
        const platform::Outcome<JournalState> read = readJournal(journal.filePath());
        laterHarvest = laterHarvest || (read && sameHarvest(read.value()));
    }
    return std::nullopt;
}

}  // namespace harvest
