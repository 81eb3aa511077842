// The C way of writing numbers on one thread, under a Russian locale.
#include "platform/CNumericScope.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

class CNumericScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr)
            << "the locale ru_RU.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CNumericScopeTest, ThisThreadWritesPointsWhileItLives)
{
    EXPECT_EQ(printed(1.5), "1,50");
    {
        const platform::CNumericScope scope;
        EXPECT_EQ(printed(1.5), "1.50");
        EXPECT_EQ(printed(1234567.891), "1234567.89");
        // The rest of the locale stays: texts are still UTF-8.
        EXPECT_EQ(std::string(nl_langinfo(CODESET)), "UTF-8");
        // Another thread keeps the process's locale meanwhile.
        std::string other;
        std::thread([&] { other = printed(1.5); }).join();
        EXPECT_EQ(other, "1,50");
    }
    EXPECT_EQ(printed(1.5), "1,50");
}

TEST_F(CNumericScopeTest, ScopesNest)
{
    EXPECT_EQ(printed(0.25), "0,25");
    const platform::CNumericScope outer;
    {
        const platform::CNumericScope inner;
        EXPECT_EQ(printed(0.25), "0.25");
    }
    EXPECT_EQ(printed(0.25), "0.25");
}

}  // namespace
