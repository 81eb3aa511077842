/*
 * Checks how textFileLines cuts raw bytes into lines and how a leading byte-order mark selects the
 * decoding.
 */
#include "platform/TextFileLines.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TextFileLinesTest, SplitsLikeAListBox)
{
    EXPECT_EQ(platform::textFileLines("a\r\nb\nc\rd"), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(platform::textFileLines("a\r\n"), QStringList{u"a"_s});
    // A lone line end closes one empty line, whereas empty input holds no line at all.
    EXPECT_EQ(platform::textFileLines("\r\n"), QStringList{QString()});
    EXPECT_EQ(platform::textFileLines("a\n\nb"), (QStringList{u"a"_s, QString(), u"b"_s}));
    EXPECT_TRUE(platform::textFileLines("").isEmpty());
}

TEST(TextFileLinesTest, DecodesByByteOrderMark)
{
    EXPECT_EQ(platform::textFileLines("\xEF\xBB\xBFh:81\n"), QStringList{u"h:81"_s});
    // The length is given because these UTF-16 bytes contain zeros.
    EXPECT_EQ(platform::textFileLines(QByteArray("\xFF\xFE\x31\x00\x0D\x00\x0A\x00\x32\x00", 10)),
              (QStringList{u"1"_s, u"2"_s}));
}

}  // namespace
