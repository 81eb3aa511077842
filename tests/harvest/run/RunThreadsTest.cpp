// The run's threading under ThreadSanitizer: many runs against the demo portal,
// paused, resumed and stopped at random moments (fixed seed). Every
// run must end with its log saved and the front end unlocked.
#include "tests/support/PortalFixtures.h"
#include "tests/support/RunHarness.h"

#include "harvest/seam/RetryLoop.h"
#include "tests/support/DemoPortal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the handling of a plan: fetches its link inside the retry loop and keeps nothing
// of the page. That leaves the pacing, the retries and the waiting, which are what these tests
// disturb.
harvest::TScraper::PlanHandler fetchingHandler()
{
    return [](harvest::RunContext& run, const QString& link, const QString& keyPhrase) {
        harvest::RetryLoop(run, keyPhrase, [&] { run.PacedFetch(link, u"Загружаем "_s); });
    };
}

class RunThreadsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = new PortalFixtures;
        s_fixtures->addDuplicatesOverThreePages();
        // Two entries a page spread the results over several pages, so a run can be interrupted
        // between search requests too.
        s_portal = new testsupport::DemoPortal(s_fixtures->switches() + QStringList{u"--page-size"_s, u"2"_s});
        // Slow plan pages keep requests in flight; some fail, for the retry pauses.
        s_portal->addFault(u"stall"_s, u"path=/epz/orderplan/purchase-plan/&ms=15"_s);
        // Added once for the suite, not once a round, since the portal is shared by the tests.
        s_portal->addFault(u"fail"_s, u"path=/epz/orderplan/pg2020/&count=40&status=503&reason=Busy"_s);
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the portal was started with switches taken from the fixtures.
        delete s_portal;
        delete s_fixtures;
    }

    static void prepare(RunHarness& h)
    {
        // Replaces the harness's settings as a whole, so the changes to single settings have to
        // come after it.
        h.settings = testsupport::portalRunSettings(*s_portal, h.folder());
        h.settings.makeWorkbook = false;
        h.settings.retryPauseMs = 10;
        h.controls.yearFrom = 0;
        h.controls.yearTo = 0;
        // A phrase given twice and a blank one take the run through repeated and skipped lines as
        // well.
        h.controls.keyLines = {u"zzdup"_s, u"zznothing"_s, u" "_s, u"zzdup"_s};
    }

    // Holds for a completed and for a stopped run alike. The ASSERT leaves only this helper, not
    // the calling test; it is there because last() needs a log that is not empty.
    static void expectCleanEnd(const RunHarness& h, const RunOutcome& out)
    {
        EXPECT_NE(out.end, harvest::TScraper::End::NotEnded);
        EXPECT_NE(out.end, harvest::TScraper::End::Failed) << out.result.toStdString();
        EXPECT_TRUE(out.inputsEnabled);
        ASSERT_FALSE(out.log.isEmpty());
        EXPECT_TRUE(out.log.last().startsWith(u"Работа завершена, лог записан в "_s)) << out.log.last().toStdString();
        EXPECT_EQ(h.logFiles().size(), 1);
        // Compares two truths: the line must be there for a completed run and must be absent for a
        // stopped one.
        EXPECT_EQ(out.log.contains(u"Сбор данных завершен"_s), out.end == harvest::TScraper::End::Completed);
    }

    static PortalFixtures* s_fixtures;
    static testsupport::DemoPortal* s_portal;
};

PortalFixtures* RunThreadsTest::s_fixtures = nullptr;
testsupport::DemoPortal* RunThreadsTest::s_portal = nullptr;

TEST_F(RunThreadsTest, RandomPauseResumeAndStopSequencesEndCleanly)
{
    // No draw depends on what a run does, so the actions and pauses repeat from one execution to
    // the next; only the point a run has reached when they hit it varies.
    std::mt19937 random(20240917);
    std::uniform_int_distribution<int> pauseMs(0, 40);
    std::uniform_int_distribution<int> actionCount(0, 6);
    std::uniform_int_distribution<int> action(0, 9);
    // Indexed by the value of End, so each value a run can end with must stay below 5.
    int ends[5] = {};
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        RunHarness h;
        prepare(h);
        std::unique_ptr<harvest::TScraper> run = h.makeRun();
        run->setPlanHandlers(fetchingHandler(), fetchingHandler());
        if (action(random) == 0)
            run->hold();  // held before it starts: it locks the front end, then waits
        run->start();

        const int actions = actionCount(random);
        for (int i = 0; i < actions; ++i) {
            QThread::msleep(static_cast<unsigned long>(pauseMs(random)));
            // Of ten draws three hold, three release, two stop and two only read the state from
            // this thread while the run may be changing it.
            switch (action(random)) {
                case 0:
                case 1:
                case 2:
                    run->hold();
                    break;
                case 3:
                case 4:
                case 5:
                    run->release();
                    break;
                case 6:
                case 7:
                    run->setTerminated();
                    break;
                default:
                    (void)run->isHeld();
                    (void)run->isTerminated();
                    break;
            }
        }
        // A held run that is not stopped would wait forever: release it or stop it.
        if (action(random) < 5)
            run->setTerminated();
        else
            run->release();

        const RunOutcome out = h.finish(*run, std::chrono::seconds(120));
        expectCleanEnd(h, out);
        ++ends[static_cast<int>(out.end)];
    }
    // The sequences reach both kinds of end.
    EXPECT_GT(ends[static_cast<int>(harvest::TScraper::End::Completed)], 0);
    // Without these two checks a change of timing could leave the test exercising one kind of end
    // only.
    EXPECT_GT(ends[static_cast<int>(harvest::TScraper::End::Stopped)], 0);
}

// The run is made without the harness, whose makeRun turns self-release off. Nothing here deletes
// it; the QPointer turns null when it is destroyed.
TEST_F(RunThreadsTest, RunThatFreesItselfIsGoneOnceTheEventLoopRuns)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RunHarness h;
        prepare(h);
        auto* run = new harvest::TScraper(h.controls, h.settings, h.frontEnd);
        QPointer<harvest::TScraper> tracked(run);
        run->setPlanHandlers(fetchingHandler(), fetchingHandler());
        run->start();
        // Round 0 is left to complete, round 1 is stopped after about 20 ms and round 2 after
        // about 40 ms.
        QThread::msleep(static_cast<unsigned long>(20 * round));
        if (round > 0)
            run->setTerminated();
        // The last use of the raw pointer: once events are processed below, the run may be gone
        // and only the QPointer may be asked.
        ASSERT_TRUE(run->waitForEnd(std::chrono::seconds(120)));
        QElapsedTimer timer;
        timer.start();
        // The limit of 30 seconds turns a run that is never released into a failed check instead
        // of a hang.
        while (tracked && timer.elapsed() < 30000) {
            QCoreApplication::processEvents();
            // Outside a running event loop processEvents leaves deferred deletions alone, so they
            // are delivered explicitly, for any receiver.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(1);
        }
        EXPECT_TRUE(tracked.isNull()) << "the run did not release itself";
        EXPECT_TRUE(h.frontEnd.inputsEnabled());
        EXPECT_EQ(h.logFiles().size(), 1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Made before the tests run, because processing events needs an application object.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
