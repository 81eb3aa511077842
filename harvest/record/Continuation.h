#pragma once

#include "harvest/record/Recovery.h"
#include "harvest/record/RunJournal.h"
#include "harvest/seam/PlanKind.h"
#include "platform/Outcome.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace harvest {

// The one place that decides what a continued run does again and what it
// passes over. A run interrupted by a stop, a failure, a kill or a power cut
// leaves a journal (RunJournal) beside its table; its continuation cuts the
// table back to the last finished plan and passes over the key phrases and
// plans that the interrupted run finished, with a log line each. What the run
// lost (plans with a request block that failed for good, result pages given
// up on) is fetched again, also after a run that completed: the lines of
// lost plans are taken out of the table first, a key phrase with lost result
// pages is searched again (a registry's pages shift as plans are published,
// so a page number names no fixed plans), and one whose search lost nothing
// fetches only its lost plans.
class Continuation {
public:
    explicit Continuation(JournalState state);

    const JournalState& state() const { return m_state; }
    // Lets go of the lock on the table (the continuation has ended).
    void releaseTableLock();

    // Takes the lines of lost plans out of the table in folder (ending with a
    // separator): a new table without them is written beside it, journaled,
    // then put in its place, and the state follows it. Nothing happens when
    // the table holds no such lines. Raises platform::Failure.
    void takeOutLostLines(const QString& folder, RunJournal* journal, const std::function<void(const QString&)>& log);

    // Whether the key phrase of key-list line keyLine (from 0) is passed over.
    bool passesOverKeyPhrase(int keyLine) const;
    // Whether the key phrase of keyLine finished without losing result pages
    // but lost plans: only they are fetched again, without a search.
    bool retriesOnlyLostPlans(int keyLine) const;
    // The lost plans of keyLine, in the order they were lost.
    QList<JournalState::PlanRef> lostPlansOf(int keyLine) const;
    // Whether the plan walk of keyLine passes over link as kind.
    bool passesOverPlan(int keyLine, PlanKind kind, const QString& link) const;

    // What the continuation fetched again: a plan of keyLine walked (lost:
    // it lost data again), and a key phrase's search that finished having
    // given up on pagesLost result pages.
    void planWalked(int keyLine, PlanKind kind, const QString& link, bool lost);
    void keyPhraseSearched(int keyLine, int pagesLost);
    Recovery recovery() const;

    // The log line that says where the continuation begins: the first key
    // phrase of keyLines that is not passed over, and the lines the table
    // already holds.
    QString beginningLine(const QStringList& keyLines) const;
    // The log lines of a key phrase and of a plan passed over.
    static QString keyPhrasePassedOverLine(const QString& keyPhrase);
    static QString planPassedOverLine(const QString& link);

private:
    // Whether the key phrase of keyLine finished with every result page loaded.
    bool searchFinishedWhole(int keyLine) const;

    JournalState m_state;
    // The lock on the table that takeOutLostLines replaced: held too, so that
    // no run takes it in the meantime.
    std::shared_ptr<platform::FileLock> m_replacedTableLock;
    QSet<QString> m_plansRetried;
    QSet<QString> m_plansRecovered;
    QHash<int, int> m_pagesLostAgain;
};

// Whether the run of the table at tablePath can be continued, and from where:
// no other run works on the table (its lock is free; the state returned holds
// it), its journal is there and readable, belongs to that table, does not say
// the run completed with all its data, and the table holds what the journal
// records. A failure says, in the log's language, why not; nothing is changed.
platform::Outcome<JournalState> resumableRun(const QString& tablePath);

// An interrupted run in folder that could be continued.
struct UnfinishedRun {
    QString tablePath;
    JournalState state;
};

// The newest run in folder (by its journal's time) that resumableRun would
// continue, whose key phrases are keyLines and whose portal is portal (or not
// recorded); nullopt when there is none. A run that completed with data
// missing counts only when no later run of those key phrases is there.
std::optional<UnfinishedRun> unfinishedRunIn(const QString& folder, const QStringList& keyLines, const QString& portal);

}  // namespace harvest
