/*
 * Pins the exact Russian texts of the progress hint and of the message for an empty key list.
 */
#include "harvest/frontend/FrontEndTexts.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// The remainder is total minus done, 10 - 3 = 7; for the extreme values it is 4294967295, which a
// 32-bit int cannot hold.
TEST(FrontEndTexts, ProgressHintCountsWhatIsLeft)
{
    EXPECT_EQ(harvest::progressHint(3, 10), u"3 из 10, осталось 7"_s);
    EXPECT_EQ(harvest::progressHint(0, 0), u"0 из 0, осталось 0"_s);
    // The difference of two extreme values does not overflow.
    EXPECT_EQ(harvest::progressHint(INT_MIN, INT_MAX), u"-2147483648 из 2147483647, осталось 4294967295"_s);
}

TEST(FrontEndTexts, EmptyKeyListMessage)
{
    EXPECT_EQ(harvest::emptyKeyListMessage(), u"Внесите ключевые фразы для поиска на сайте в список!"_s);
}

}  // namespace
