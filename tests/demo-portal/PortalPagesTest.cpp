#include "markup/uLib.h"
#include "tests/support/DemoPortal.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::DemoPortal;

TEST(PortalPagesTest, DemoKeyPhraseFindsBothPlanKinds)
{
    DemoPortal portal;
    const auto r = portal.fetch(u"/epz/orderplan/search/results.html?searchString=7530000048&morphology=on"_s);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.status, 200);
    const QString page = QString::fromUtf8(r.body);
    EXPECT_TRUE(page.contains(u"guid="_s));
    EXPECT_TRUE(page.contains(u"plan-number="_s));
}
