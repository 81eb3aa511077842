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

}  // namespace
