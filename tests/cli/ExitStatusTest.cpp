#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(ExitStatus, OneStatusForEachEnd)
{
    EXPECT_EQ(cli::exitStatusFor(harvest::TScraper::End::Completed), 0);
    EXPECT_EQ(cli::exitStatusFor(harvest::TScraper::End::Failed), 1);
    EXPECT_EQ(cli::exitStatusFor(harvest::TScraper::End::Maintenance), 3);
    EXPECT_EQ(cli::exitStatusFor(harvest::TScraper::End::Stopped), 130);
    // A run that reported no end did not complete.
    EXPECT_EQ(cli::exitStatusFor(harvest::TScraper::End::NotEnded), 1);
}

// Completed runs by what they found wrong, with and without --strict; the
// other ends keep their status whatever the check says.
TEST(ExitStatus, DataMissingAndWarnings)
{
    using End = harvest::TScraper::End;
    struct Case {
        End end;
        int warnings;
        bool dataMissing;
        int plain;
        int strict;
    };
    const Case cases[] = {
        {End::Completed, 0, false, 0, 0}, {End::Completed, 2, false, 0, 4},   {End::Completed, 1, true, 4, 4},
        {End::Failed, 1, true, 1, 1},     {End::Stopped, 3, false, 130, 130}, {End::Maintenance, 1, true, 3, 3},
    };
    for (const Case& c : cases) {
        harvest::TScraper::Check check;
        check.warnings = c.warnings;
        check.dataMissing = c.dataMissing;
        EXPECT_EQ(cli::exitStatusFor(c.end, check, false), c.plain) << static_cast<int>(c.end) << " " << c.warnings;
        EXPECT_EQ(cli::exitStatusFor(c.end, check, true), c.strict) << static_cast<int>(c.end) << " " << c.warnings;
    }
}

}  // namespace
