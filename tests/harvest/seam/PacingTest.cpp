/*
 * Checks the arithmetic behind request pacing: elapsed time on a 32-bit millisecond clock that
 * wraps, and the conversion of seconds to milliseconds, held within the range of quint32.
 */
#include "harvest/seam/Pacing.h"

#include <gtest/gtest.h>

namespace {

struct ElapsedCase {
    quint32 now;
    quint32 then;
    quint32 elapsed;
};

class ElapsedTest : public testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTest, IsTakenModuloTwoToThe32)
{
    EXPECT_EQ(harvest::elapsedMs(GetParam().now, GetParam().then), GetParam().elapsed);
}

// Across the wrap, 0xFFFFFFF0 is 16 ticks before zero, so a clock now at 5 gives 16 + 5 = 21.
INSTANTIATE_TEST_SUITE_P(Cases, ElapsedTest,
                         testing::Values(ElapsedCase{5000, 1000, 4000},                       // plain
                                         ElapsedCase{1000, 1000, 0},                          // same tick
                                         ElapsedCase{5, 0xFFFFFFF0u, 21},                     // across the wrap
                                         ElapsedCase{0, 0xFFFFFFFFu, 1},                      // just across
                                         ElapsedCase{0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu},  // "before": huge
                                         ElapsedCase{123456, 0, 123456}));                    // from zero

TEST(IntervalTest, SecondsTimesAThousandNeverNegative)
{
    EXPECT_EQ(harvest::intervalMs(0), 0u);
    EXPECT_EQ(harvest::intervalMs(1), 1000u);
    EXPECT_EQ(harvest::intervalMs(5), 5000u);
    EXPECT_EQ(harvest::intervalMs(-3), 0u);
    EXPECT_EQ(harvest::intervalMs(4294967), 4294967000u);
    // 4294968 * 1000 is 4294968000, above the quint32 maximum of 4294967295, so the result stays
    // at the maximum instead of wrapping to a short interval.
    EXPECT_EQ(harvest::intervalMs(4294968), 0xFFFFFFFFu);
}

}  // namespace
