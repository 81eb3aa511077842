/*
 * Checks the text cli::progressLine builds: a bar of # and - cells, then the position, the maximum
 * and what remains. One table covers rounding, positions out of range, a zero maximum and a zero
 * width.
 */
#include "cli/ProgressText.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

struct BarCase {
    const char* name;
    int position;
    int maximum;
    int width;
    QString line;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgressLineTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressLineTest, DrawsTheBarAndTheWindowsHint)
{
    const BarCase& c = GetParam();
    EXPECT_EQ(cli::progressLine(c.position, c.maximum, c.width).toStdString(), c.line.toStdString());
}

// Filled cells are position * width / maximum, rounded down: 1 of 3 in 8 cells is 2.67, so 2. The
// hint uses the clamped position as well, so 9 of 4 reads as 4 with 0 left. For INT_MAX - 1 in 10
// cells the product exceeds an int, yet 9 cells must come out.
INSTANTIATE_TEST_SUITE_P(
    Progress, ProgressLineTest,
    ::testing::Values(BarCase{"Start", 0, 4, 8, u"[--------] 0 из 4, осталось 4"_s},
                      BarCase{"Quarter", 1, 4, 8, u"[##------] 1 из 4, осталось 3"_s},
                      BarCase{"PartCellsRoundDown", 1, 3, 8, u"[##------] 1 из 3, осталось 2"_s},
                      BarCase{"Full", 4, 4, 8, u"[########] 4 из 4, осталось 0"_s},
                      BarCase{"PositionKeptWithinTheMaximum", 9, 4, 8, u"[########] 4 из 4, осталось 0"_s},
                      BarCase{"NegativePositionIsZero", -3, 4, 8, u"[--------] 0 из 4, осталось 4"_s},
                      BarCase{"NoMaximum", 0, 0, 4, u"[----] 0 из 0, осталось 0"_s},
                      BarCase{"HugeValuesDoNotOverflow", INT_MAX - 1, INT_MAX, 10,
                              u"[#########-] 2147483646 из 2147483647, осталось 1"_s},
                      BarCase{"NoCells", 1, 2, 0, u"[] 1 из 2, осталось 1"_s}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

}  // namespace
