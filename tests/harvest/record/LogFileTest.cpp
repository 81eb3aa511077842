#include "harvest/record/LogFile.h"

#include "platform/SystemCodePage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

TEST(LogFileTest, NameCarriesTheTick)
{
    EXPECT_EQ(harvest::logFileName(123456), u"log-123456.txt"_s);
    EXPECT_EQ(harvest::logFileName(-5), u"log--5.txt"_s);
}

TEST(LogFileTest, EveryLineEndsWithCrLf)
{
    EXPECT_EQ(harvest::logFileBytes({u"one"_s, u"two"_s}), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(harvest::logFileBytes({}), QByteArray());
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

// The last line as the run makes it: it names the file saved.
QString lastLine(const QString& fileName)
{
    return u"last in "_s + fileName;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Every line is in the file as soon as it is logged: a run that is killed
// keeps its log up to its last line.
TEST(RunLogFileTest, EveryLineIsInTheFileAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log-1.txt"_s);
    harvest::RunLogFile log;
    log.start(dir.path() + u'/', 1, {u"start"_s});
    EXPECT_EQ(fileBytes(path), QByteArray("start\r\n"));
    log.append(u"one"_s);
    EXPECT_EQ(fileBytes(path), QByteArray("start\r\none\r\n"));
    log.append(u"12:00: \r\nsearch"_s);
    EXPECT_EQ(fileBytes(path), QByteArray("start\r\none\r\n12:00: \r\nsearch\r\n"));
}

// The end: saved under its final name, ending with the line that names it; the
// content is the log as shown, also when the shown log holds lines the file
// was not given, or splits a line at its line break.
struct FinishCase {
    const char* name;
    QStringList appended;  // after "start"
    QStringList shown;     // the log as shown at the end
};

void PrintTo(const FinishCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunLogFileFinishTest : public testing::TestWithParam<FinishCase> {};

TEST_P(RunLogFileFinishTest, FinalContentIsTheLogAsShownAndItsLastLine)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"log-1.txt"_s);
    const QString saved = dir.filePath(u"log-2.txt"_s);
    harvest::RunLogFile log;
    log.start(dir.path() + u'/', 1, {u"start"_s});
    for (const QString& line : GetParam().appended)
        log.append(line);
    const platform::Outcome<> done = log.finish(dir.path() + u'/', 2, GetParam().shown, lastLine);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(log.path(), saved);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(fileBytes(saved), harvest::logFileBytes(GetParam().shown + QStringList{u"last in log-2.txt"_s}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLogFileFinishTest,
    testing::Values(FinishCase{"AsWritten", {u"a"_s, u"b"_s}, {u"start"_s, u"a"_s, u"b"_s}},
                    FinishCase{"LineOfTheWindowInBetween", {u"a"_s, u"b"_s}, {u"start"_s, u"a"_s, u"pause"_s, u"b"_s}},
                    FinishCase{"LineOfTheConsoleAtTheEnd", {u"a"_s}, {u"start"_s, u"a"_s, u"stop"_s}},
                    FinishCase{"LineBreakShownAsTwoLines", {u"t: \r\nsearch"_s}, {u"start"_s, u"t: "_s, u"search"_s}},
                    FinishCase{"NothingButTheStart", {}, {u"start"_s}}),
    [](const testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

// A front end that has gone away (the window closed during the run) shows no
// log: the file keeps every line the run gave it and gets its last line.
TEST(RunLogFileTest, WithoutAShownLogTheFileKeepsTheRunsLines)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"log-1.txt"_s);
    const QString saved = dir.filePath(u"log-2.txt"_s);
    harvest::RunLogFile log;
    log.start(dir.path() + u'/', 1, {u"start"_s});
    log.append(u"one"_s);
    const platform::Outcome<> done = log.finish(dir.path() + u'/', 2, std::nullopt, lastLine);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(fileBytes(saved), QByteArray("start\r\none\r\nlast in log-2.txt\r\n"));
    EXPECT_FALSE(QFileInfo::exists(first));
}

// Names that are taken (another run's log, a file or a link placed there)
// are never written through, truncated or replaced: the log takes the next
// free tick, at its start and when it is saved, and its last line names the
// name it got.
TEST(RunLogFileTest, TakenNamesAreLeftAsTheyAreAndTheNextTickIsTaken)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString target = folder + u"target.txt"_s;
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
        QFile old(folder + u"log-1.txt"_s);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("another run's log");
    }
    ASSERT_TRUE(QFile::link(target, folder + u"log-2.txt"_s));
    ASSERT_TRUE(QFile::link(folder + u"missing.txt"_s, folder + u"log-5.txt"_s));
    harvest::RunLogFile log;
    log.start(folder, 1, {u"x"_s});
    EXPECT_EQ(log.path(), folder + u"log-3.txt"_s);
    ASSERT_TRUE(log.finish(folder, 5, QStringList{u"x"_s}, lastLine).ok());
    EXPECT_EQ(log.path(), folder + u"log-6.txt"_s);
    EXPECT_EQ(fileBytes(folder + u"log-6.txt"_s), QByteArray("x\r\nlast in log-6.txt\r\n"));
    EXPECT_FALSE(QFileInfo::exists(folder + u"log-3.txt"_s));
    EXPECT_EQ(fileBytes(folder + u"log-1.txt"_s), QByteArray("another run's log"));
    EXPECT_EQ(fileBytes(target), QByteArray("precious"));
    EXPECT_TRUE(testsupport::isPlantedLink(folder + u"log-2.txt"_s));
    EXPECT_TRUE(testsupport::isPlantedLink(folder + u"log-5.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(folder + u"missing.txt"_s));
}

// Saved under the tick it was started with: the file keeps its name.
TEST(RunLogFileTest, SameTickAtTheEndKeepsTheName)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    harvest::RunLogFile log;
    log.start(folder, 4, {u"x"_s});
    ASSERT_TRUE(log.finish(folder, 4, QStringList{u"x"_s}, lastLine).ok());
    EXPECT_EQ(fileBytes(folder + u"log-4.txt"_s), QByteArray("x\r\nlast in log-4.txt\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"log-4.txt"_s});
}

TEST(RunLogFileTest, FolderThatCannotHoldTheFileIsNotSaved)
{
    QTemporaryDir dir;
    harvest::RunLogFile log;
    log.start(dir.filePath(u"no/such/"_s), 1, {u"x"_s});
    log.append(u"y"_s);
    const platform::Outcome<> done = log.finish(dir.filePath(u"no/such/"_s), 2, QStringList{u"x"_s, u"y"_s}, lastLine);
    EXPECT_FALSE(done.ok());
    EXPECT_FALSE(done.error().isEmpty());
}

// A full disk (a file size limit): the writes fail with the system's own
// reason, the log is not saved, and the file is not renamed.
TEST(RunLogFileTest, FullDiskIsNotSavedAndSaysTheSystemsReason)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    harvest::RunLogFile log;
    platform::Outcome<> done;
    {
        const testsupport::FileSizeLimit limit(8);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        log.start(folder, 1, {u"start"_s});
        log.append(u"one"_s);
        done = log.finish(folder, 2, QStringList{u"start"_s, u"one"_s}, lastLine);
    }
    EXPECT_FALSE(done.ok());
    EXPECT_EQ(done.error(), QString::fromLocal8Bit(std::strerror(EFBIG)));  // "File too large"
    EXPECT_FALSE(QFileInfo::exists(folder + u"log-2.txt"_s));
    EXPECT_EQ(fileBytes(folder + u"log-1.txt"_s), QByteArray("start\r\no"));
}

}  // namespace
