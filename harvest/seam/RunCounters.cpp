/*
 * Keeps a run's tallies as a tree: key phrases in the order begun, each holding the plans begun
 * under it. Two flags tell whether the last phrase and its last plan are open; events reach them
 * through keyPhrase() and plan(), which give nullptr when nothing is open, so an event that needs
 * one is then dropped. The calls fit the order beginKeyPhrase, search events, endSearch or
 * searchPassedOver, beginPlan and endPlan around each plan, endKeyPhrase. Totals of requests,
 * failures, retries and cut cells grow whatever is open.
 */
#include "harvest/seam/RunCounters.h"

#include "harvest/seam/RetryLoop.h"

#include <algorithm>

namespace harvest {

// White space is skipped wherever it stands, so "1 234" builds 1, 12, 123, 1234. Any other
// character, a non-ASCII digit included, gives nullopt, as does text without digits.
std::optional<qint64> countNumber(const QString& text)
{
    qint64 value = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            // Fifteen digits, leading zeros included, keep the value below 10^15, so the
            // multiplication cannot overflow qint64.
            if (++digits > 15)
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        } else if (!c.isSpace()) {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

bool PlanCounts::lost(PlanGroup group) const
{
    return std::find(lostGroups.begin(), lostGroups.end(), group) != lostGroups.end();
}

int KeyPhraseCounts::lines() const
{
    int sum = 0;
    for (const PlanCounts& plan : plans)
        sum += plan.lines;
    return sum;
}

int KeyPhraseCounts::plansWithLines() const
{
    return static_cast<int>(std::count_if(plans.begin(), plans.end(), [](const PlanCounts& p) { return p.lines > 0; }));
}

KeyPhraseCounts* RunCounters::keyPhrase()
{
    return m_keyPhraseOpen ? &m_keyPhrases.back() : nullptr;
}

PlanCounts* RunCounters::plan()
{
    return m_planOpen ? &m_keyPhrases.back().plans.back() : nullptr;
}

void RunCounters::beginKeyPhrase(int keyLine, const QString& keyPhrase)
{
    KeyPhraseCounts counts;
    counts.keyLine = keyLine;
    counts.keyPhrase = keyPhrase;
    m_keyPhrases.push_back(std::move(counts));
    m_keyPhraseOpen = true;
    // The new phrase has no plans yet; with the flag left set, plan() would call back() on an
    // empty container.
    m_planOpen = false;
}

void RunCounters::endSearch()
{
    if (KeyPhraseCounts* k = keyPhrase())
        k->searchFinished = true;
    // Once true this stays true, and a call with no phrase open leaves it as it was.
    m_planWalkReached = m_planWalkReached || m_keyPhraseOpen;
}

void RunCounters::searchPassedOver()
{
    if (KeyPhraseCounts* k = keyPhrase())
        k->lostPlansOnly = true;
    endSearch();
}

bool RunCounters::lastPlanLostData() const
{
    // Reads the containers directly instead of through plan(), so the answer is still there after
    // endPlan has closed the plan.
    if (m_keyPhrases.empty() || m_keyPhrases.back().plans.empty())
        return false;
    return !m_keyPhrases.back().plans.back().lostGroups.empty();
}

void RunCounters::beginPlan(PlanKind kind, const QString& link)
{
    KeyPhraseCounts* k = keyPhrase();
    if (k == nullptr)
        return;
    PlanCounts counts;
    counts.kind = kind;
    counts.link = link;
    k->plans.push_back(std::move(counts));
    m_planOpen = true;
}

void RunCounters::endPlan()
{
    // Only this sets finished: a plan left open when endKeyPhrase or the next beginPlan comes
    // stays marked unfinished.
    if (PlanCounts* p = plan())
        p->finished = true;
    m_planOpen = false;
}

void RunCounters::endKeyPhrase()
{
    if (KeyPhraseCounts* k = keyPhrase())
        k->walkFinished = true;
    m_keyPhraseOpen = false;
    m_planOpen = false;
}

void RunCounters::requestSent()
{
    ++m_requests;
    // A request is charged to the open plan or else to the phrase, never both, so a phrase's own
    // count leaves out its plans' requests.
    if (PlanCounts* p = plan())
        ++p->requests;
    else if (KeyPhraseCounts* k = keyPhrase())
        ++k->requests;
}

void RunCounters::requestFailed()
{
    ++m_failedRequests;
    if (PlanCounts* p = plan())
        ++p->failedRequests;
    else if (KeyPhraseCounts* k = keyPhrase())
        ++k->failedRequests;
}

void RunCounters::retry()
{
    ++m_retries;
}

void RunCounters::searchReported(const QString& countText)
{
    if (KeyPhraseCounts* k = keyPhrase()) {
        // The text is kept even when countNumber cannot read it, which leaves reported empty.
        k->reportedText = countText;
        k->reported = countNumber(countText);
    }
}

void RunCounters::workbookCellCut(const CellCut& cut)
{
    m_cellCuts.push_back(cut);
}

void RunCounters::searchFoundNothing()
{
    if (KeyPhraseCounts* k = keyPhrase())
        k->noResults = true;
}

void RunCounters::resultPageUnrecognised(const QString& pageNumber)
{
    if (KeyPhraseCounts* k = keyPhrase())
        k->unrecognisedPages.append(pageNumber);
}

void RunCounters::resultPagesBounded(int bound, std::optional<qint64> reported)
{
    if (KeyPhraseCounts* k = keyPhrase()) {
        k->pageBound = bound;
        k->boundedBy = reported;
    }
}

void RunCounters::resultPageLoaded()
{
    if (KeyPhraseCounts* k = keyPhrase())
        ++k->pagesLoaded;
}

void RunCounters::entriesListed(int blocks, int collected, int repeats)
{
    if (KeyPhraseCounts* k = keyPhrase()) {
        k->entryBlocks += blocks;
        k->planLinks += collected;
        k->repeats += repeats;
    }
}

void RunCounters::searchPageLost(const QString& pageNumber)
{
    if (KeyPhraseCounts* k = keyPhrase())
        k->lostPages.append(pageNumber);
}

void RunCounters::planNumber(const QString& number)
{
    if (PlanCounts* p = plan())
        p->number = number;
}

void RunCounters::attemptFailed()
{
    // Failed attempts outside a plan, such as during the search, are not counted here.
    if (PlanCounts* p = plan())
        ++p->failedAttempts;
}

void RunCounters::groupLost(PlanGroup group, int attempts)
{
    PlanCounts* p = plan();
    if (p == nullptr)
        return;
    p->lostGroups.push_back(group);
    // RetryLoop stops short of kBlockAttempts (11) when a failure is unrepeatable: a group lost
    // after 1 attempt counts here, one lost after all 11 does not.
    if (attempts < kBlockAttempts)
        ++p->lostWithoutRepeat;
    if (group == PlanGroup::PrintForm)
        p->printForm = PlanCounts::PrintForm::Lost;
}

void RunCounters::printFormLoaded()
{
    if (PlanCounts* p = plan())
        p->printForm = PlanCounts::PrintForm::Loaded;
}

void RunCounters::positionsTableRead(int rows, bool tooBigToNormalise)
{
    if (PlanCounts* p = plan()) {
        // These values replace earlier ones instead of adding up. With 0 rows the table counts as
        // read but positionsTable is false.
        p->tableRead = true;
        p->tableRows = rows;
        p->positionsTable = rows > 0;
        p->tooBigToNormalise = tooBigToNormalise;
    }
}

void RunCounters::rowPassedOver(PassedOver reason)
{
    PlanCounts* p = plan();
    if (p == nullptr)
        return;
    switch (reason) {
        case PassedOver::Heading:
            ++p->headingRows;
            break;
        case PassedOver::OneCharacter:
            ++p->oneCharacterRows;
            break;
        case PassedOver::Empty:
            ++p->emptyRows;
            break;
    }
}

void RunCounters::positionFiltered()
{
    if (PlanCounts* p = plan())
        ++p->filteredOut;
}

void RunCounters::lineWritten(const std::array<QString, output::kColumnCount>& values)
{
    PlanCounts* p = plan();
    if (p == nullptr)
        return;
    ++p->lines;
    for (int i = 0; i < output::kColumnCount; ++i) {
        // Counts blanks by column: if 2 of a plan's 3 lines have only white space in column 4,
        // emptyColumns[4] ends at 2.
        if (values[static_cast<size_t>(i)].trimmed().isEmpty())
            ++p->emptyColumns[static_cast<size_t>(i)];
    }
}

int RunCounters::lines() const
{
    int sum = 0;
    for (const KeyPhraseCounts& k : m_keyPhrases)
        sum += k.lines();
    return sum;
}

}  // namespace harvest
