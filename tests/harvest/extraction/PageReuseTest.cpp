// Customer pages and cards loaded once per run: later plans of the same customer
// reuse them with a log line of their own, and the table is the table of a run
// without reuse.
#include "FixtureLines.h"

#include "harvest/extraction/PlanSchedule.h"
#include "harvest/extraction/PurchasePlan.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kPlan = u"https://portal.test/epz/orderplan/pg2020/general-info.html?plan-number="_s;
const QString kFirst = kPlan + u"202203730000123"_s;
const QString kSecond = kPlan + u"202203730000124"_s;
const QString kPrintForm = u"https://portal.test/epz/orderplan/os/printForm/view.html?printFormId=777"_s;
const QString kCustomer = u"https://portal.test/epz/organization/view/info.html?organizationCode=200"_s;
const QString kCard = u"https://portal.test/epz/organization/view/card.html?organizationCode=100"_s;
const QString kKeyPhrase = u"5001234567"_s;
const QString kReused = u"Используем ранее загруженную страницу "_s;

QStringList firstPlanLines()
{
    return ScheduleFixtureLines(u" 5001234567"_s, kFirst);
}

// The second plan's lines: those of the fixture under its own number (column 3)
// and link (column 24).
QStringList secondPlanLines()
{
    QStringList lines;
    for (QString line : ScheduleFixtureLines(u" 5001234567"_s, kSecond))
        lines.append(line.replace(u";\"202203730000123\";"_s, u";\"202203730000124\";"_s));
    return lines;
}

// Two plan-schedules of one customer: both plan pages name the same print form
// and the same customer.
class PageReuseTest : public testing::Test {
protected:
    std::unique_ptr<testsupport::FakeRun> makeRun(bool reuse)
    {
        auto dir = std::make_unique<QTemporaryDir>();
        auto run = std::make_unique<testsupport::FakeRun>(dir->path() + u"/"_s);
        m_dirs.push_back(std::move(dir));
        run->settings().reusePages = reuse;
        ServeFixture(*run, kFirst, u"schedule/plan.html"_s);
        ServeFixture(*run, kSecond, u"schedule/plan.html"_s);
        ServeFixture(*run, kPrintForm, u"schedule/printform.html"_s);
        ServeFixture(*run, kCustomer, u"customer.html"_s);
        ServeFixture(*run, kCard, u"card.html"_s);
        return run;
    }

    static void harvestBoth(testsupport::FakeRun& run)
    {
        harvest::ExtractPlanSchedule(run, kFirst, kKeyPhrase);
        harvest::ExtractPlanSchedule(run, kSecond, kKeyPhrase);
    }

    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

TEST_F(PageReuseTest, LaterPlanOfTheCustomerSendsNoCustomerRequest)
{
    const auto run = makeRun(true);
    harvestBoth(*run);

    EXPECT_EQ(run->requests(), QStringList({u"paced "_s + kFirst, u"paced "_s + kPrintForm, u"paced "_s + kCustomer,
                                            u"plain "_s + kCard, u"paced "_s + kSecond, u"paced "_s + kPrintForm}));
    EXPECT_EQ(run->log(), QStringList({u"Загружаем "_s + kFirst, u"Загружаем "_s + kPrintForm,
                                       u"Загружаем "_s + kCustomer, u"Загружаем "_s + kSecond,
                                       u"Загружаем "_s + kPrintForm, kReused + kCustomer, kReused + kCard}));
}

TEST_F(PageReuseTest, TableIsTheTableOfARunWithoutReuse)
{
    const auto reusing = makeRun(true);
    const auto loading = makeRun(false);
    harvestBoth(*reusing);
    harvestBoth(*loading);

    // Without reuse every plan loads its customer page and card again.
    EXPECT_EQ(loading->requests().filter(kCustomer).size(), 2);
    EXPECT_EQ(loading->requests().filter(kCard).size(), 2);
    EXPECT_TRUE(loading->log().filter(kReused).isEmpty());
    // The lines of both plans, the same bytes either way.
    EXPECT_EQ(reusing->tableBytes(), TableFileWith(firstPlanLines() + secondPlanLines()));
    EXPECT_EQ(reusing->tableBytes(), loading->tableBytes());
}

TEST_F(PageReuseTest, CardThatFailedForGoodIsNotKept)
{
    const auto run = makeRun(true);
    run->failTimes(kCard, 11);
    harvestBoth(*run);

    // The first plan's group failed eleven times: nothing of it was kept, so the
    // second plan loads the customer page and the card again, as without reuse.
    EXPECT_EQ(run->requests().filter(u"paced "_s + kCustomer).size(), 12);
    EXPECT_EQ(run->requests().filter(u"plain "_s + kCard).size(), 12);
    EXPECT_TRUE(run->log().filter(kReused).isEmpty());
    QStringList lines;
    for (const QString& line : firstPlanLines())
        lines.append(WithoutCardColumns(line));
    EXPECT_EQ(run->tableBytes(), TableFileWith(lines + secondPlanLines()));
}

TEST_F(PageReuseTest, CardAfterAReusedCustomerPageIsRequestedPaced)
{
    // The customer page is kept (its card was not: pushed out by later pages).
    const auto run = makeRun(true);
    run->loadedPages().keep(kCustomer, {run->FetchPage(kCustomer), run->lastBody()});
    harvest::ExtractPlanSchedule(*run, kFirst, kKeyPhrase);

    EXPECT_EQ(run->requests(), QStringList({u"plain "_s + kCustomer, u"paced "_s + kFirst, u"paced "_s + kPrintForm,
                                            u"paced "_s + kCard}));
    EXPECT_EQ(run->log(), QStringList({u"Загружаем "_s + kFirst, u"Загружаем "_s + kPrintForm, kReused + kCustomer,
                                       u"Загружаем "_s + kCard}));
    EXPECT_EQ(run->tableBytes(), TableFileWith(firstPlanLines()));
}

}  // namespace
