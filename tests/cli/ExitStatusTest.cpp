#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(ExitStatus, OneStatusForEachEnd)
{
    EXPECT_EQ(cli::ExitStatusFor(TScraper::End::Completed), 0);
    EXPECT_EQ(cli::ExitStatusFor(TScraper::End::Failed), 1);
    EXPECT_EQ(cli::ExitStatusFor(TScraper::End::Maintenance), 3);
    EXPECT_EQ(cli::ExitStatusFor(TScraper::End::Stopped), 130);
    // A run that reported no end did not complete.
    EXPECT_EQ(cli::ExitStatusFor(TScraper::End::NotEnded), 1);
}

}  // namespace
