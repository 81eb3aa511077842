#include "harvest/seam/RetryLoop.h"

#include "harvest/seam/RunEvents.h"
#include "platform/Failure.h"
#include "tests/support/FakeRun.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kKey = u" 7530000048"_s;

// A block that fails its first `failures` attempts and then succeeds.
struct Block {
    int failures = 0;
    int attempts = 0;

    void operator()()
    {
        ++attempts;
        if (attempts <= failures)
            throw platform::transientFailure(u"Service Unavailable"_s);
    }
};

struct RetryCase {
    const char* name;
    int failures;  // of the block before it succeeds
    int attempts;  // made in all
    int pauses;    // after the failed attempts
};

class RetryLoopTest : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryLoopTest, ReportsAndPausesAfterEachFailedAttempt)
{
    testsupport::FakeRun run;
    run.counters().beginKeyPhrase(0, kKey);
    run.counters().endSearch();
    run.counters().beginPlan(harvest::PlanKind::PurchasePlan, u"link"_s);
    Block block{GetParam().failures};
    const bool completed = harvest::RetryLoop(run, kKey, [&] { block(); });

    EXPECT_EQ(block.attempts, GetParam().attempts);
    EXPECT_EQ(run.pauses(), GetParam().pauses);
    EXPECT_EQ(completed, GetParam().failures < harvest::kBlockAttempts);
    // Failed attempts are counted for the plan; each one but the eleventh is retried.
    EXPECT_EQ(run.counters().keyPhrases().front().plans.front().failedAttempts, GetParam().pauses);
    EXPECT_EQ(run.counters().retries(), std::min(GetParam().pauses, harvest::kBlockAttempts - 1));
    // Every failed attempt is one error line with the key phrase as it stands.
    const QStringList expected(GetParam().pauses, u"Ошибка: ERROR  7530000048: Service Unavailable"_s);
    EXPECT_EQ(run.log(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryLoopTest,
    testing::Values(RetryCase{"FirstAttemptSucceeds", 0, 1, 0}, RetryCase{"ThirdAttemptSucceeds", 2, 3, 2},
                    RetryCase{"LastAttemptSucceeds", 10, 11, 10},
                    // After the eleventh failure the caller goes on; that attempt is paused after too.
                    RetryCase{"ElevenFailuresGiveUp", 11, 11, 11}, RetryCase{"NeverTriedMoreThanEleven", 50, 11, 11}),
    [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST(RetryLoopStopTest, StopDuringThePauseEndsTheRun)
{
    testsupport::FakeRun run;
    run.stopAtPause(2);
    Block block{5};
    EXPECT_THROW(harvest::RetryLoop(run, kKey, [&] { block(); }), harvest::RunStopped);
    EXPECT_EQ(block.attempts, 2);
    EXPECT_EQ(run.log().size(), 2);
}

TEST(RetryLoopStopTest, TheRunsOwnEndsPassThroughWithoutARetry)
{
    testsupport::FakeRun run;
    int attempts = 0;
    EXPECT_THROW(harvest::RetryLoop(run, kKey,
                                    [&] {
                                        ++attempts;
                                        throw harvest::PortalUnderMaintenance{};
                                    }),
                 harvest::PortalUnderMaintenance);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(run.pauses(), 0);
    EXPECT_TRUE(run.log().isEmpty());
}

// A failure that no repetition can mend (a file that cannot be written, a
// certificate that does not verify) is never tried again: it ends the run.
TEST(RetryLoopStopTest, AFatalFailurePassesThroughWithoutARetry)
{
    testsupport::FakeRun run;
    int attempts = 0;
    EXPECT_THROW(harvest::RetryLoop(run, kKey,
                                    [&] {
                                        ++attempts;
                                        throw platform::Failure(u"No space left on device"_s);
                                    }),
                 platform::Failure);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(run.pauses(), 0);
    EXPECT_TRUE(run.log().isEmpty());
}

}  // namespace

// A failure that the same request meets again (a body over the size limit) is
// reported and counted once, after transient failures or at once, and gives the
// block up without a pause or a repeat.
TEST(RetryLoopUnrepeatableTest, GivesTheBlockUpAtOnce)
{
    struct Case {
        int transientFirst;  // transient failures before the unrepeatable one
    };
    for (const Case c : {Case{0}, Case{2}}) {
        SCOPED_TRACE(c.transientFirst);
        testsupport::FakeRun run;
        run.counters().beginKeyPhrase(0, kKey);
        run.counters().endSearch();
        run.counters().beginPlan(harvest::PlanKind::PurchasePlan, u"link"_s);
        int attempts = 0;
        const bool completed = harvest::RetryLoop(run, kKey, [&] {
            if (++attempts <= c.transientFirst)
                throw platform::transientFailure(u"Service Unavailable"_s);
            throw platform::unrepeatableFailure(u"ответ больше предела в 64 МБ"_s);
        });
        EXPECT_FALSE(completed);
        EXPECT_EQ(attempts, c.transientFirst + 1);
        EXPECT_EQ(run.pauses(), c.transientFirst);
        EXPECT_EQ(run.counters().keyPhrases().front().plans.front().failedAttempts, c.transientFirst + 1);
        EXPECT_EQ(run.counters().retries(), c.transientFirst);
        QStringList expected(c.transientFirst, u"Ошибка: ERROR  7530000048: Service Unavailable"_s);
        expected.append(u"Ошибка: ERROR  7530000048: ответ больше предела в 64 МБ"_s);
        EXPECT_EQ(run.log(), expected);
    }
}
