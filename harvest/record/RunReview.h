#pragma once

#include "harvest/record/Recovery.h"

#include "harvest/seam/RunCounters.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <vector>

namespace harvest {

// One thing a run found wrong with what it collected.
struct RunWarning {
    enum class Kind {
        NoPositionsTable,  // the print form held no positions table (or was not requested)
        NoLines,           // the positions table had rows but gave no line
        EmptyColumns,      // columns that the plan's pages always fill are empty in every line
        SearchShortfall,   // the result pages listed fewer entries than the search reported
        SearchLost,        // result pages given up on: their plans were not collected
        RequestsFailed,    // request blocks of a plan failed every attempt
        TableTooBig,       // the positions table was too big to normalise and was read as it stands
        UnrecognisedPage,  // a result page had neither the count nor the no-results text
        PagesBeyondCount,  // the portal offered more result pages than its count fills
        CellCut,           // the workbook holds a value of the table cut to a cell's limit
    };
    Kind kind = Kind::NoPositionsTable;
    int keyPhrase = -1;        // index into RunCounters::keyPhrases(); -1: the run's (CellCut)
    int plan = -1;             // index into that key phrase's plans; -1: the key phrase itself
    QList<int> columns;        // EmptyColumns: the empty columns; RequestsFailed: the columns left without values
    bool dataMissing = false;  // requests failed for good: data the run was asked for is missing
    QString message;           // the log line
};

// What a run's counters say about the run: its warnings, in the order of the
// key phrases and plans.
struct RunReview {
    std::vector<RunWarning> warnings;

    bool dataMissing() const;
};

// Checks the key phrases and plans that the run finished (a plan or search cut
// short by a stop or a failure is not judged).
RunReview reviewRun(const RunCounters& counters);

// The columns (1 to 24) that pages of a plan kind fill in every line they give.
QList<int> alwaysFilledColumns(PlanKind kind);

// The name of a warning kind in the report file ("no-positions-table", ...).
QString warningKindName(RunWarning::Kind kind);

// The summary's lines: one per key phrase (reported, collected, plans with
// lines, lines), then one per warning, then, for a continuation, what it
// fetched again of what was lost before (recovery), then the verdict.
QStringList summaryLines(const RunCounters& counters, const RunReview& review,
                         const std::optional<Recovery>& recovery = std::nullopt);

}  // namespace harvest
