#pragma once

#include "harvest/seam/PlanKind.h"
#include "output/PositionsTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace harvest {

// The request groups of one plan.
enum class PlanGroup { PlanPage, PrintForm, Customer };

// Why a row of a positions table gave no line.
enum class PassedOver { Heading, OneCharacter, Empty };

// What the run counted of one plan it walked.
struct PlanCounts {
    PlanKind kind = PlanKind::PurchasePlan;
    QString link;
    QString number;  // the plan's registry or plan number, as its link gives it

    int requests = 0;                   // requests sent (a page reused from earlier plans sends none)
    int failedRequests = 0;             // requests that failed
    int failedAttempts = 0;             // failed attempts of its request blocks
    std::vector<PlanGroup> lostGroups;  // blocks that failed every attempt, in order
    int lostWithoutRepeat = 0;          // ... of them given up after one attempt (repeating could not help)

    enum class PrintForm { NotRequested, Loaded, Lost };
    PrintForm printForm = PrintForm::NotRequested;
    bool tableRead = false;       // the print form's positions table was looked for
    bool positionsTable = false;  // ... and held at least one row
    bool tooBigToNormalise = false;
    int tableRows = 0;

    int headingRows = 0;                                   // rows passed over as headings, totals or column numbers
    int oneCharacterRows = 0;                              // plan-schedule rows whose position cell is one character
    int emptyRows = 0;                                     // rows of empty cells
    int filteredOut = 0;                                   // positions the subject filter left out
    int lines = 0;                                         // lines written
    std::array<int, output::kColumnCount> emptyColumns{};  // per column (index = column - 1): lines that left it empty

    bool finished = false;  // the extraction returned (not ended by a stop or a failure)

    bool lost(PlanGroup group) const;
};

// What the run counted of one key phrase.
struct KeyPhraseCounts {
    int keyLine = 0;  // index of its line in the key list
    QString keyPhrase;

    QString reportedText;            // the count the first result page gave, as written
    std::optional<qint64> reported;  // ... as a number, when it reads as one
    int pagesLoaded = 0;
    int entryBlocks = 0;  // every entry block of the pages loaded, repeats and blocks without a link included
    int planLinks = 0;    // unique plan links collected
    int repeats = 0;
    int requests = 0;  // requests of the search
    int failedRequests = 0;
    QStringList lostPages;            // result pages given up on ("1" for the first)
    bool noResults = false;           // a result page said "Поиск не дал результатов"
    QStringList unrecognisedPages;    // result pages without the portal's count or no-results text
    int pageBound = 0;                // the number of result pages the search stopped at while the
                                      // portal offered more; 0: it did not
    std::optional<qint64> boundedBy;  // ... the reported count that bound gave; nullopt: the fixed maximum
    bool searchFinished = false;
    bool lostPlansOnly = false;  // not searched: only plans an earlier run lost were fetched again
    bool walkFinished = false;

    std::vector<PlanCounts> plans;  // in the order walked

    int lines() const;
    int plansWithLines() const;
};

// The number a count text of the registry search gives ("1 234", "1&nbsp;234"
// cleaned): its digits, when it holds digits and nothing else but blanks.
std::optional<qint64> countNumber(const QString& text);

// The counters of a harvest run: per key phrase and per plan. The run opens and
// closes the key phrases and plans and counts the requests; the registry search
// and the extractions report what they find through the hooks below, which
// count for the key phrase or plan open at the time (and count nothing when
// none is open).
class RunCounters {
public:
    // ---- Scope, kept by the run ----
    void beginKeyPhrase(int keyLine, const QString& keyPhrase);
    void endSearch();
    // The key phrase is not searched: only plans an earlier run lost are
    // walked (a continuation); its walk begins.
    void searchPassedOver();
    void beginPlan(PlanKind kind, const QString& link);
    void endPlan();
    void endKeyPhrase();

    // ---- Requests, counted by the run ----
    void requestSent();
    void requestFailed();
    // A failed request block or result page that is tried again.
    void retry();

    // ---- The registry search ----
    void searchReported(const QString& countText);
    void resultPageLoaded();
    void entriesListed(int blocks, int collected, int repeats);
    // A result page the search gave up on: its plans are not collected.
    void searchPageLost(const QString& pageNumber);
    // A result page that said "Поиск не дал результатов".
    void searchFoundNothing();
    // A result page with neither the count nor the no-results text.
    void resultPageUnrecognised(const QString& pageNumber);
    // The search stopped after bound pages although the portal offered more;
    // reported: the count that gave the bound (nullopt: the fixed maximum).
    void resultPagesBounded(int bound, std::optional<qint64> reported);

    // ---- The plan extractions ----
    void planNumber(const QString& number);
    void attemptFailed();
    // A block given up after attempts attempts (fewer than the block's
    // attempts when its failure cannot be mended by repeating).
    void groupLost(PlanGroup group, int attempts);
    void printFormLoaded();
    void positionsTableRead(int rows, bool tooBigToNormalise);
    void rowPassedOver(PassedOver reason);
    void positionFiltered();
    // A line written, with the values of columns 1 to 24.
    void lineWritten(const std::array<QString, output::kColumnCount>& values);

    // ---- The workbook ----
    // A value of the table that the workbook holds cut to a cell's limit.
    struct CellCut {
        qint64 line = 0;  // the table's line, the header being line 1
        int column = 0;
        qsizetype characters = 0;  // its length in the table
    };
    void workbookCellCut(const CellCut& cut);
    const std::vector<CellCut>& cellCuts() const { return m_cellCuts; }

    // ---- Reading ----
    const std::vector<KeyPhraseCounts>& keyPhrases() const { return m_keyPhrases; }
    bool planWalkReached() const { return m_planWalkReached; }
    // Whether the plan begun last had a request block fail for good.
    bool lastPlanLostData() const;
    int requests() const { return m_requests; }
    int failedRequests() const { return m_failedRequests; }
    int retries() const { return m_retries; }
    int lines() const;

private:
    KeyPhraseCounts* keyPhrase();
    PlanCounts* plan();

    std::vector<KeyPhraseCounts> m_keyPhrases;
    bool m_keyPhraseOpen = false;
    bool m_planOpen = false;
    bool m_planWalkReached = false;
    int m_requests = 0;
    int m_failedRequests = 0;
    int m_retries = 0;
    std::vector<CellCut> m_cellCuts;
};

}  // namespace harvest
