// A whole run against the demo portal: a customer with plans of both kinds has
// its page and card requested once, and the table is the table of a run that
// loads them for every plan.
#include "tests/support/RunHarness.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Harvested {
    QByteArray table;
    int customerPages = 0;
    int cards = 0;
    int plans = 0;
    QStringList reuseLines;
};

// "7530000048", without a year bound, finds purchase plans and plan-schedules of one customer.
Harvested harvestDemoCustomer(testsupport::DemoPortal& portal, bool reuse)
{
    portal.reset();
    RunHarness h;
    h.settings = testsupport::portalRunSettings(portal, h.folder());
    h.settings.makeWorkbook = false;
    h.settings.reusePages = reuse;
    h.controls.keyLines = {u"7530000048"_s};
    h.controls.yearFrom = 0;
    h.controls.yearTo = 0;
    const RunOutcome out = h.runToEnd();
    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);

    Harvested result;
    const QStringList tables = testsupport::filesIn(h.folder(), u"data*.csv"_s);
    EXPECT_EQ(tables.size(), 1);
    if (!tables.isEmpty())
        result.table = testsupport::readFile(h.folder() + tables.first());
    for (const testsupport::PortalRequest& r : portal.requests()) {
        result.customerPages += r.target.startsWith(u"/epz/organization/view/info.html"_s) ? 1 : 0;
        result.cards += r.target.startsWith(u"/epz/organization/view/card.html"_s) ? 1 : 0;
        result.plans +=
            r.target.contains(u"/card/common-info.html?"_s) || r.target.contains(u"/general-info.html?"_s) ? 1 : 0;
    }
    result.reuseLines = out.log.filter(u"Используем ранее загруженную страницу "_s);
    return result;
}

TEST(PageReuseRunTest, CustomerPageAndCardAreRequestedOncePerRun)
{
    testsupport::DemoPortal portal;
    const Harvested loading = harvestDemoCustomer(portal, false);
    const Harvested reusing = harvestDemoCustomer(portal, true);

    ASSERT_GE(loading.plans, 4);
    EXPECT_EQ(loading.customerPages, loading.plans);
    EXPECT_EQ(loading.cards, loading.plans);
    EXPECT_TRUE(loading.reuseLines.isEmpty());

    EXPECT_EQ(reusing.plans, loading.plans);
    EXPECT_EQ(reusing.customerPages, 1);
    EXPECT_EQ(reusing.cards, 1);
    // Every later plan reuses the customer page and the card.
    EXPECT_EQ(reusing.reuseLines.size(), 2 * (reusing.plans - 1));

    EXPECT_GT(reusing.table.count('\n'), 1);
    EXPECT_EQ(reusing.table, loading.table);
}

}  // namespace
