/*
 * Sends argument lists through the command-line parser and checks the harvest::ControlSnapshot
 * made from the options. filterSnapshot works from the options alone, while runSnapshot also reads
 * the files given with --keys and --subjects and can therefore fail. The tests that need files
 * write them into a temporary folder of the fixture first.
 */
#include "cli/RunInputs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

cli::Options Parsed(const QStringList& arguments)
{
    // The fixed 2025 makes the default range 2024 to 2026, whatever the date of the test run.
    const platform::Outcome<cli::Options> result = cli::parseCommandLine(arguments, 2025);
    EXPECT_TRUE(result.ok());
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is recorded
    // above and default options keep value() from being called on an error.
    return result.ok() ? result.value() : cli::Options{};
}

TEST(RunInputs, DefaultsAreTheWindowsDefaults)
{
    const harvest::ControlSnapshot c = cli::filterSnapshot(Parsed({u"x"_s}));
    EXPECT_TRUE(c.structured);
    EXPECT_TRUE(c.notStructured);
    EXPECT_TRUE(c.fz44);
    EXPECT_TRUE(c.fz223);
    EXPECT_FALSE(c.fz94);
    EXPECT_EQ(c.yearFrom, 2024);
    EXPECT_EQ(c.yearTo, 2026);
    EXPECT_EQ(c.intervalSeconds, 0);
    EXPECT_FALSE(c.filterKeys2);
}

TEST(RunInputs, EachOptionReachesItsControl)
{
    const harvest::ControlSnapshot c = cli::filterSnapshot(
        Parsed({u"--no-structured"_s, u"--no-223fz"_s, u"--years"_s, u"2019-2021"_s, u"--interval"_s, u"7"_s, u"x"_s}));
    EXPECT_FALSE(c.structured);
    EXPECT_TRUE(c.notStructured);
    EXPECT_TRUE(c.fz44);
    EXPECT_FALSE(c.fz223);
    EXPECT_EQ(c.yearFrom, 2019);
    EXPECT_EQ(c.yearTo, 2021);
    EXPECT_EQ(c.intervalSeconds, 7);

    // The other half of the switches: each one clears its own control and leaves its counterpart
    // set.
    const harvest::ControlSnapshot d = cli::filterSnapshot(Parsed({u"--no-unstructured"_s, u"--no-44fz"_s, u"x"_s}));
    EXPECT_TRUE(d.structured);
    EXPECT_FALSE(d.notStructured);
    EXPECT_FALSE(d.fz44);
    EXPECT_TRUE(d.fz223);
}

class RunSnapshotTest : public ::testing::Test {
protected:
    // The file is closed when it goes out of scope, so the bytes are on disk before the caller
    // passes the returned path on.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(RunSnapshotTest, ArgumentsComeBeforeTheFilesInOrder)
{
    const QString first = Write(u"a.txt"_s, "b\r\n\r\n c \r\n");
    const QString second = Write(u"b.txt"_s, "d");
    const platform::Outcome<harvest::ControlSnapshot> c =
        cli::runSnapshot(Parsed({u"--keys"_s, first, u"a"_s, u"--keys"_s, second, u""_s}));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    // The arguments a and "" lead although --keys stands before them. Then a.txt gives b, a blank
    // line and " c " with its spaces, and b.txt gives d.
    EXPECT_EQ(c.value().keyLines, (QStringList{u"a"_s, u""_s, u"b"_s, u""_s, u" c "_s, u"d"_s}));
    EXPECT_TRUE(c.value().subjectLines.isEmpty());
    EXPECT_FALSE(c.value().filterKeys2);
}

TEST_F(RunSnapshotTest, SubjectsFileTurnsTheFilterOn)
{
    // The bytes are a UTF-8 mark, the word осмотр and a line break; neither the mark nor the break
    // may reach the line.
    const QString subjects = Write(u"s.txt"_s, "\xEF\xBB\xBF\xD0\xBE\xD1\x81\xD0\xBC\xD0\xBE\xD1\x82\xD1\x80\r\n");
    const platform::Outcome<harvest::ControlSnapshot> c = cli::runSnapshot(Parsed({u"--subjects"_s, subjects, u"x"_s}));
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    EXPECT_EQ(c.value().subjectLines, QStringList{u"осмотр"_s});
    EXPECT_TRUE(c.value().filterKeys2);
    // An empty subjects file still turns the filter on, as the window's box would.
    const QString empty = Write(u"e.txt"_s, "");
    const platform::Outcome<harvest::ControlSnapshot> e = cli::runSnapshot(Parsed({u"--subjects"_s, empty, u"x"_s}));
    ASSERT_TRUE(e.ok());
    EXPECT_TRUE(e.value().subjectLines.isEmpty());
    EXPECT_TRUE(e.value().filterKeys2);
}

TEST_F(RunSnapshotTest, UnreadableFileNamesTheFile)
{
    const QString missing = m_dir.filePath(u"none.txt"_s);
    // The parser accepts a key file without any phrase, so the failure comes from reading the
    // file.
    const platform::Outcome<harvest::ControlSnapshot> keys = cli::runSnapshot(Parsed({u"--keys"_s, missing}));
    EXPECT_FALSE(keys.ok());
    // Only the start is compared; the reason that follows the colon is left open.
    EXPECT_TRUE(keys.error().startsWith(u"cannot read the key file \""_s + missing + u"\": "_s))
        << keys.error().toStdString();
    const platform::Outcome<harvest::ControlSnapshot> subjects =
        cli::runSnapshot(Parsed({u"x"_s, u"--subjects"_s, missing}));
    EXPECT_FALSE(subjects.ok());
    EXPECT_TRUE(subjects.error().startsWith(u"cannot read the subjects file \""_s + missing + u"\": "_s))
        << subjects.error().toStdString();
}

}  // namespace
