/*
 * Drives RunCounters by hand through the hooks of a run and checks the counts it keeps. Counts
 * nest: the run's totals, then a record for each key phrase, then one for each plan within it. The
 * order of the calls decides where a count lands, since beginKeyPhrase() and beginPlan() open a
 * record and endPlan() and endKeyPhrase() close it. The tests therefore open a key phrase, and
 * where needed a plan, before calling the hooks they check.
 */
#include "harvest/seam/RetryLoop.h"
#include "harvest/seam/RunCounters.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using harvest::PlanKind;
using harvest::RunCounters;

// Requests count for the plan open at the time, else for the key phrase's
// search; hooks with nothing open count nowhere but in the run's totals.
TEST(RunCounters, RequestsCountWhereTheyWereSent)
{
    RunCounters c;
    c.requestSent();  // before any key phrase: the run's total only
    c.beginKeyPhrase(2, u"k"_s);
    c.requestSent();
    c.requestSent();
    c.requestFailed();
    c.retry();
    c.endSearch();
    c.beginPlan(PlanKind::PlanSchedule, u"L1"_s);
    c.requestSent();
    c.requestFailed();
    c.attemptFailed();
    c.endPlan();
    c.requestSent();  // between plans: the key phrase's
    c.endKeyPhrase();
    c.positionFiltered();  // nothing open: counted nowhere

    // One request before the key phrase, two in its search, one in the plan and one after the plan
    // make 5.
    EXPECT_EQ(c.requests(), 5);
    EXPECT_EQ(c.failedRequests(), 2);
    EXPECT_EQ(c.retries(), 1);
    ASSERT_EQ(c.keyPhrases().size(), 1u);
    const harvest::KeyPhraseCounts& k = c.keyPhrases().front();
    EXPECT_EQ(k.keyLine, 2);
    // The plan's own request is not included: two from the search and one sent after endPlan()
    // make 3.
    EXPECT_EQ(k.requests, 3);
    EXPECT_EQ(k.failedRequests, 1);
    EXPECT_TRUE(k.searchFinished);
    EXPECT_TRUE(k.walkFinished);
    ASSERT_EQ(k.plans.size(), 1u);
    EXPECT_EQ(k.plans.front().kind, PlanKind::PlanSchedule);
    EXPECT_EQ(k.plans.front().requests, 1);
    EXPECT_EQ(k.plans.front().failedRequests, 1);
    EXPECT_EQ(k.plans.front().failedAttempts, 1);
    // positionFiltered() came after endPlan() and endKeyPhrase(), so the closed plan must not have
    // changed.
    EXPECT_EQ(k.plans.front().filteredOut, 0);
    EXPECT_TRUE(k.plans.front().finished);
    EXPECT_TRUE(c.planWalkReached());
}

// The finished flags are set by the end hooks, so a run that breaks off leaves them false, and its
// partial counts can be told from complete ones. planWalkReached() is already true with a plan
// merely begun.
TEST(RunCounters, AnUnfinishedPlanAndSearchStayUnfinished)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"k"_s);
    EXPECT_FALSE(c.planWalkReached());
    c.endSearch();
    c.beginPlan(PlanKind::PurchasePlan, u"L"_s);
    // The run stops here: neither the plan nor the key phrase is finished.
    const harvest::KeyPhraseCounts& k = c.keyPhrases().front();
    EXPECT_FALSE(k.plans.front().finished);
    EXPECT_FALSE(k.walkFinished);
    EXPECT_TRUE(c.planWalkReached());
}

// One wording of the result count and the number read from it; nullopt means that the text gives
// no number, which is different from a count of 0.
struct CountCase {
    const char* name;
    QString text;
    std::optional<qint64> number;
};

class ReportedCount : public testing::TestWithParam<CountCase> {};

TEST_P(ReportedCount, ReadsDigitsWithGroupBlanks)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"k"_s);
    c.searchReported(GetParam().text);
    // The wording is kept unchanged even where no number can be read from it.
    EXPECT_EQ(c.keyPhrases().front().reportedText, GetParam().text);
    EXPECT_EQ(c.keyPhrases().front().reported, GetParam().number);
}

// Blanks between digits, no-break ones included, are skipped, so "12 345" gives 12345. Other words
// spoil the whole text: "более 1000" gives no number, not 1000.
INSTANTIATE_TEST_SUITE_P(Cases, ReportedCount,
                         testing::Values(CountCase{"Plain", u"46"_s, 46},
                                         CountCase{"NoBreakSpaceGroups", u"1\u00A0234"_s, 1234},
                                         CountCase{"BlankGroups", u"12 345"_s, 12345},
                                         CountCase{"Words", u"более 1000"_s, std::nullopt},
                                         CountCase{"Empty", u""_s, std::nullopt}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(RunCounters, SearchAndTableHooks)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"k"_s);
    c.resultPageLoaded();
    // The three arguments are entry blocks, plan links and repeats. They add up over the pages: 3
    // + 2 = 5 blocks, 2 + 1 = 3 links and 1 + 0 = 1 repeat.
    c.entriesListed(3, 2, 1);
    c.resultPageLoaded();
    c.entriesListed(2, 1, 0);
    c.searchPageLost(u"3"_s);
    c.endSearch();
    c.beginPlan(PlanKind::PurchasePlan, u"L"_s);
    c.planNumber(u"N"_s);
    c.printFormLoaded();
    // Seven is the number of table rows; the flag comes back as tooBigToNormalise.
    c.positionsTableRead(7, true);
    c.rowPassedOver(harvest::PassedOver::Heading);
    c.rowPassedOver(harvest::PassedOver::Heading);
    c.rowPassedOver(harvest::PassedOver::OneCharacter);
    c.rowPassedOver(harvest::PassedOver::Empty);
    c.groupLost(harvest::PlanGroup::Customer, harvest::kBlockAttempts);

    const harvest::KeyPhraseCounts& k = c.keyPhrases().front();
    EXPECT_EQ(k.pagesLoaded, 2);
    EXPECT_EQ(k.entryBlocks, 5);
    EXPECT_EQ(k.planLinks, 3);
    EXPECT_EQ(k.repeats, 1);
    EXPECT_EQ(k.lostPages, QStringList{u"3"_s});
    const harvest::PlanCounts& p = k.plans.front();
    EXPECT_EQ(p.number, u"N"_s);
    EXPECT_EQ(p.printForm, harvest::PlanCounts::PrintForm::Loaded);
    EXPECT_TRUE(p.positionsTable);
    EXPECT_TRUE(p.tooBigToNormalise);
    EXPECT_EQ(p.tableRows, 7);
    EXPECT_EQ(p.headingRows, 2);
    EXPECT_EQ(p.oneCharacterRows, 1);
    EXPECT_EQ(p.emptyRows, 1);
    // Only the group named in groupLost() is marked, so the print form of the same plan still
    // counts as not lost.
    EXPECT_TRUE(p.lost(harvest::PlanGroup::Customer));
    EXPECT_FALSE(p.lost(harvest::PlanGroup::PrintForm));
}

// Empty columns are counted by zero-based index, so column 19 of a line is emptyColumns[18].
TEST(RunCounters, EmptyColumnsPerLine)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"k"_s);
    c.endSearch();
    c.beginPlan(PlanKind::PurchasePlan, u"L"_s);
    std::array<QString, output::kColumnCount> values;
    values.fill(u"x"_s);
    values[18] = QString();  // column 19 empty
    values[7] = u"  \t"_s;   // column 8: blanks only count as empty
    c.lineWritten(values);
    values[18] = u"7530000048"_s;
    c.lineWritten(values);

    const harvest::PlanCounts& p = c.keyPhrases().front().plans.front();
    EXPECT_EQ(p.lines, 2);
    EXPECT_EQ(p.emptyColumns[18], 1);
    // Only column 19 was filled before the second line; column 8 still held blanks, so it is
    // counted in both lines.
    EXPECT_EQ(p.emptyColumns[7], 2);
    EXPECT_EQ(p.emptyColumns[0], 0);
    EXPECT_EQ(c.lines(), 2);
    // This counts plans, not lines: two lines in one plan give 1.
    EXPECT_EQ(c.keyPhrases().front().plansWithLines(), 1);
}

}  // namespace
