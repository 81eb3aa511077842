#pragma once

#include "harvest/record/RunJournal.h"
#include "harvest/seam/PlanKind.h"
#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace harvest {

// The one place that decides what a continued run does again and what it
// passes over. A run interrupted by a stop, a failure, a kill or a power cut
// leaves a journal (RunJournal) beside its table; its continuation cuts the
// table back to the last finished plan and passes over the key phrases and
// plans that the interrupted run finished, with a log line each.
class Continuation {
public:
    explicit Continuation(JournalState state);

    const JournalState& state() const { return m_state; }
    // Lets go of the lock on the table (the continuation has ended).
    void releaseTableLock() { m_state.tableLock.reset(); }

    // Whether the key phrase of key-list line keyLine (from 0) is passed over.
    bool passesOverKeyPhrase(int keyLine) const;
    // Whether the plan walk of keyLine passes over link as kind.
    bool passesOverPlan(int keyLine, PlanKind kind, const QString& link) const;

    // The log line that says where the continuation begins: the first key
    // phrase of keyLines that is not passed over, and the lines the table
    // already holds.
    QString beginningLine(const QStringList& keyLines) const;
    // The log lines of a key phrase and of a plan passed over.
    static QString keyPhrasePassedOverLine(const QString& keyPhrase);
    static QString planPassedOverLine(const QString& link);

private:
    JournalState m_state;
};

// Whether the run of the table at tablePath can be continued, and from where:
// no other run works on the table (its lock is free; the state returned holds
// it), its journal is there and readable, belongs to that table, does not say
// the run completed, and the table holds at least what the journal records. A
// failure says, in the log's language, why not; nothing is changed.
platform::Outcome<JournalState> resumableRun(const QString& tablePath);

// An interrupted run in folder that could be continued.
struct UnfinishedRun {
    QString tablePath;
    JournalState state;
};

// The newest run in folder (by its journal's time) that resumableRun would
// continue, whose key phrases are keyLines and whose portal is portal (or not
// recorded); nullopt when there is none.
std::optional<UnfinishedRun> unfinishedRunIn(const QString& folder, const QStringList& keyLines, const QString& portal);

}  // namespace harvest
