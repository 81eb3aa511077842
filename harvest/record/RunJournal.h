#pragma once

#include "harvest/seam/ControlSnapshot.h"
#include "harvest/seam/PlanKind.h"
#include "platform/FileLock.h"
#include "platform/Outcome.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace harvest {

// The run journal "data<tick>.journal" beside the table "data<tick>.csv": what
// a run set out to do and how far it got, so that an interrupted run can be
// continued where it stopped. Plain text, one record a line (a JSON object),
// append-only; every record is flushed and synced to disk before the run goes
// on, so the journal never claims more than survives a crash or a power cut.
//
// Records, in the order a run writes them:
//   run       the run's inputs, the portal's address and the table's size
//             after its header
//   resume    a continuation begins: the table was cut back to this size
//   searched  a key phrase's search finished, with the plan links collected
//             and the result pages given up on ("lostPages", when any)
//   plan      a plan's walk returned: its link and kind, the lines it wrote,
//             the table's size after its last line and the checksum of the
//             table's bytes that it added; "lost": true when a request block
//             of it failed for good (its data is missing: the plan is not
//             finished, and a continuation fetches it again)
//   rewrite   a continuation is taking the lines of lost plans out of the
//             table: the table's size, checksum and lines once they are out
//   keyDone   a key phrase finished (its plan walk too)
//   end       the run ended: completed, failed, stopped or maintenance
// Key phrases are named by their line in the key list (from 0), so that a
// phrase listed twice is two key phrases, as in the run.
class RunJournal {
public:
    // The journal's file name for a table file name ("data12.csv" gives "data12.journal").
    static QString fileNameFor(const QString& tableFileName);

    // Creates folder + fileNameFor(tableFileName), only where nothing has
    // that name, and writes the run record. Raises platform::Failure (fatal), as
    // every record below does when it cannot be written.
    // portal is the portal's base address; it is recorded without a user
    // name or password (journalPortal).
    static std::unique_ptr<RunJournal> start(const QString& folder, const QString& tableFileName,
                                             const ControlSnapshot& inputs, const QString& portal, qint64 tableBytes,
                                             const QByteArray& tableChecksum);
    // Opens an existing journal for a continuation: drops a torn last record,
    // then writes the resume record. Raises platform::Failure.
    static std::unique_ptr<RunJournal> resume(const QString& folder, const QString& tableFileName, qint64 tableBytes);
    // Opens an existing journal for a continuation and drops a torn last
    // record, writing nothing yet (recordRewrite, then recordResume).
    static std::unique_ptr<RunJournal> reopen(const QString& folder, const QString& tableFileName);

    void recordResume(qint64 tableBytes);
    // The table is about to be replaced by one of tableBytes bytes with the
    // SHA-256 tableChecksum (64 hexadecimal digits) holding lines position lines.
    void recordRewrite(qint64 tableBytes, const QByteArray& tableChecksum, qint64 lines);
    void recordSearched(int line, const QStringList& links, const QStringList& lostPages = {});
    // tableChecksum (here and in start): the SHA-256 of the table's bytes
    // since the size recorded before, as 64 lower-case hexadecimal digits.
    // lost: a request block of the plan failed for good.
    void recordPlan(int line, PlanKind kind, const QString& link, int lines, qint64 tableBytes,
                    const QByteArray& tableChecksum, bool lost = false);
    void recordKeyPhraseDone(int line);
    // end: "completed", "failed", "stopped" or "maintenance".
    void recordEnd(const QString& end);

    explicit RunJournal(std::unique_ptr<QFile> file);

private:
    void append(const QByteArray& record);

    std::unique_ptr<QFile> m_file;
};

// What a journal says of its run, as far as it got.
struct JournalState {
    QString tableFileName;
    ControlSnapshot inputs;
    // The portal's address the run harvested (journalPortal); empty in a
    // journal written before the address was recorded: unknown.
    QString portal;
    // The table's size after the last finished plan (or after the header).
    qint64 tableBytes = 0;
    // The table as the journal knows it, in pieces: each ends at a size
    // recorded (the header, then each finished plan) and has the SHA-256 (64
    // hexadecimal digits) of its bytes, empty in a journal written before
    // checksums were kept.
    struct TableSegment {
        qint64 end = 0;
        QByteArray sha256;
        bool lost = false;  // the lines of a plan whose data is missing
        qint64 lines = 0;   // ... how many
    };
    QList<TableSegment> segments;
    // Position lines the finished plans wrote.
    qint64 linesWritten = 0;
    // Key phrases (lines of the key list) whose plan walk finished.
    QSet<int> finishedKeyPhrases;
    // The last end recorded; empty when the run never recorded one.
    QString lastEnd;
    // Plans whose last walk lost data and that no walk finished since, in
    // the order they were lost.
    struct PlanRef {
        int line = 0;
        PlanKind kind = PlanKind::PurchasePlan;
        QString link;

        bool operator==(const PlanRef&) const = default;
    };
    QList<PlanRef> lostPlans;
    // Key-list lines whose last search gave up on result pages: those pages.
    QHash<int, QStringList> lostPages;
    // When the last record is a rewrite: the state before it, for a table
    // that was not yet replaced when the run ended.
    std::shared_ptr<const JournalState> beforeRewrite;
    // The lock on the table that the continuation holds while it works
    // (resumableRun takes it); shared by the copies of the state.
    std::shared_ptr<platform::FileLock> tableLock;

    // Whether the plan walk of key-list line `line` finished link as kind.
    bool planFinished(int line, PlanKind kind, const QString& link) const;
    // Adds a finished plan (reading a journal); it is lost no more.
    void addFinishedPlan(int line, PlanKind kind, const QString& link);
    // Adds a plan whose walk lost data (reading a journal).
    void addLostPlan(int line, PlanKind kind, const QString& link);
    // Whether the table holds lines of lost plans (a continuation takes them out).
    bool holdsLostLines() const;
    // Whether anything the run asked for is missing: lost plans or result pages.
    bool dataMissing() const { return !lostPlans.isEmpty() || !lostPages.isEmpty(); }

private:
    QSet<QString> m_finishedPlans;
};

// The key that names a plan walk of key-list line `line` (link as kind).
QString journalPlanKey(int line, PlanKind kind, const QString& link);

// A portal address as the journal keeps it and messages show it: without a
// user name or password.
QString journalPortal(const QString& portal);

// Whether a run against portal may continue the run that state describes:
// a journal that names another portal is a failure naming both (without
// secrets); one that names none is taken as it is.
platform::Outcome<> samePortal(const JournalState& state, const QString& portal);

// Reads the journal at path. A torn last record (the process died while
// writing it) is ignored; a missing, unreadable or damaged journal, or one
// that does not begin with its run record, is a failure that says so.
platform::Outcome<JournalState> readJournal(const QString& path);

}  // namespace harvest
