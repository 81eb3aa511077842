/*
 * Checks that tickCount moves on across a sleep and that signedTickCount continues the same count.
 */
#include "platform/Tick.h"

#include <gtest/gtest.h>

#include <thread>

TEST(TickTest, AdvancesWithTimeAndAgreesWithSignedView)
{
    const quint32 before = platform::tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const quint32 after = platform::tickCount();
    // Unsigned difference: correct across the counter's wrap-around too.
    EXPECT_GE(static_cast<quint32>(after - before), 25u);
    EXPECT_LT(static_cast<quint32>(after - before), 60000u);
    // A signed reading behind after would wrap to a huge unsigned number and fail.
    EXPECT_LT(static_cast<quint32>(platform::signedTickCount()) - after, 60000u);
}
