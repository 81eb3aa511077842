#include "platform/LogTimestamp.h"

#include <gtest/gtest.h>

namespace {

struct TimestampCase {
    const char* locale;
    const char16_t* expected;
};

class LogTimestampTest : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(LogTimestampTest, ShortDateBlankLongTimeWithoutZone)
{
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 4));
    const QString stamp = platform::logTimestamp(at, QLocale(QString::fromLatin1(GetParam().locale)));
    EXPECT_EQ(stamp, QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Locales, LogTimestampTest,
                         ::testing::Values(TimestampCase{"ru_RU", u"07.03.2026 09:05:04"},
                                           TimestampCase{"de_DE", u"07.03.26 09:05:04"}),
                         [](const auto& info) { return std::string(info.param.locale); });

}  // namespace
