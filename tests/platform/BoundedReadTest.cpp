#include "platform/BoundedRead.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kTooLarge = u"файл больше 64 МБ, такой файл не читается"_s;

TEST(BoundedReadTest, ReadsAWholeFileUpToTheBound)
{
    QByteArray bytes(1000, 'k');
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const auto read = platform::readBounded(buffer, 1000);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value(), bytes);
}

TEST(BoundedReadTest, OneByteOverTheBoundIsRefused)
{
    QByteArray bytes(1001, 'k');
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const auto read = platform::readBounded(buffer, 1000);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), u"файл больше 1000 байт, такой файл не читается"_s);
}

TEST(BoundedReadTest, EmptyFileIsEmpty)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"empty.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = platform::readBounded(file);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().isEmpty());
}

// A file larger than the bound is refused by its size, before it is read.
TEST(BoundedReadTest, LargeFileIsRefusedUnread)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"large.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(platform::kInputFileLimit + 1));  // sparse: no disk space used
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = platform::readBounded(file);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), kTooLarge);
    EXPECT_EQ(file.pos(), 0);
}

// A device that never ends is read up to the bound and refused, not read
// until the memory is gone.
TEST(BoundedReadTest, EndlessDeviceIsRefused)
{
    if (!QFileInfo::exists(u"/dev/zero"_s))
        GTEST_SKIP() << "no /dev/zero on this system";
    QFile file(u"/dev/zero"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = platform::readBounded(file);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), kTooLarge);
}

}  // namespace
