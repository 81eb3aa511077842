/*
 * Checks how a run's log becomes a file: the name built from a tick, the bytes built from the
 * lines, and the write that puts them on disk. The byte tests compare logFileBytes in memory,
 * which pins line ends and encoding without a file, so the write tests need only one short line
 * and a temporary folder.
 */
#include "harvest/run/LogFile.h"

#include "platform/SystemCodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LogFileTest, NameCarriesTheTick)
{
    EXPECT_EQ(harvest::logFileName(123456), u"log-123456.txt"_s);
    // The minus sign stays in the name, so -5 gives two hyphens in a row.
    EXPECT_EQ(harvest::logFileName(-5), u"log--5.txt"_s);
}

TEST(LogFileTest, EveryLineEndsWithCrLf)
{
    EXPECT_EQ(harvest::logFileBytes({u"one"_s, u"two"_s}), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(harvest::logFileBytes({}), QByteArray());
    // An empty list gives no bytes at all, while one null line still gets its CR LF.
    EXPECT_EQ(harvest::logFileBytes({QString()}), QByteArray("\r\n"));
}

TEST(LogFileTest, BreaksInsideALineBecomeCrLf)
{
    // A message that begins with CR LF puts the timestamp on a line of its own.
    EXPECT_EQ(harvest::logFileBytes({u"12:00: \r\nsearch"_s, u"a\nb\rc"_s}),
              QByteArray("12:00: \r\nsearch\r\na\r\nb\r\nc\r\n"));
}

TEST(LogFileTest, TextIsInTheSystemCodePageWithoutByteOrderMark)
{
    const QString line = u"Начинаем работу."_s;
    const QByteArray bytes = harvest::logFileBytes({line});
    EXPECT_EQ(bytes, platform::toSystemCodePage(line) + "\r\n");
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(LogFileTest, WriteReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log-1.txt"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the three bytes written below, so a write that did not truncate would leave a
    // tail.
    old.write("a much longer old content that must disappear");
    old.close();
    const platform::Outcome<> written = harvest::writeLogFile(path, {u"x"_s});
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("x\r\n"));
}

TEST(LogFileTest, WriteIntoAMissingFolderReportsWhy)
{
    QTemporaryDir dir;
    const platform::Outcome<> written = harvest::writeLogFile(dir.filePath(u"no/such/log-1.txt"_s), {u"x"_s});
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error().isEmpty());
}

}  // namespace
