#include "harvest/record/Continuation.h"

#include "harvest/record/TableChecksum.h"

#include "markup/uLib.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace harvest {

Continuation::Continuation(JournalState state) : m_state(std::move(state))
{
}

bool Continuation::passesOverKeyPhrase(int keyLine) const
{
    return m_state.finishedKeyPhrases.contains(keyLine);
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
    platform::Outcome<JournalState> state = readJournal(journalPath);
    if (!state)
        return state;
    state.value().tableLock = std::move(lock).value();
    if (state.value().tableFileName != table.fileName()) {
        return platform::failed(u"журнал сбора "_s + journalPath + u" относится к таблице "_s +
                                state.value().tableFileName + u", а не к "_s + table.fileName());
    }
    if (state.value().lastEnd == u"completed"_s)
        return platform::failed(u"сбор в таблицу "_s + tablePath + u" уже завершён, продолжать нечего"_s);
    if (table.size() < state.value().tableBytes) {
        return platform::failed(u"в таблице "_s + tablePath + u" меньше данных, чем записано в журнале сбора ("_s +
                                QString::number(table.size()) + u" байт вместо "_s +
                                QString::number(state.value().tableBytes) + u")"_s);
    }
    // The table up to that size must be the one the journal recorded (not
    // another table under its name, not edited since).
    const platform::Outcome<> content = checkTableContent(tablePath, state.value());
    if (!content)
        return platform::failed(content.error());
    return state;
}

std::optional<UnfinishedRun> unfinishedRunIn(const QString& folder, const QStringList& keyLines, const QString& portal)
{
    const QDir dir(folder);
    const QFileInfoList journals = dir.entryInfoList({u"data*.journal"_s}, QDir::Files, QDir::Time);
    for (const QFileInfo& journal : journals) {
        QString tableName = journal.fileName();
        tableName.chop(QStringLiteral(".journal").size());
        const QString tablePath = dir.filePath(tableName + u".csv"_s);
        platform::Outcome<JournalState> state = resumableRun(tablePath);
        if (state && state.value().inputs.keyLines == keyLines && samePortal(state.value(), portal))
            return UnfinishedRun{tablePath, std::move(state).value()};
    }
    return std::nullopt;
}

}  // namespace harvest
