// Reading the table back: line ends and characters that straddle the reader's chunks.
#include "tests/support/Files.h"
#include "tests/support/WorkbookTestSupport.h"

#include "output/TableLineReader.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;
using namespace workbook_test;

QStringList ReadAll(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.csv"_s);
    EXPECT_TRUE(testsupport::writeFile(path, bytes));
    output::TableLineReader reader(path);
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines.append(line);
    return lines;
}

struct ReaderCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c)
{
    return os << c.name;
}

class TableLineReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(TableLineReaderTest, GivesTheLines)
{
    EXPECT_EQ(ReadAll(GetParam().bytes), GetParam().lines);
}

// The reader works in 64 KiB chunks; these put a line end or a character
// across the boundary between the first two.
constexpr int kChunk = 64 * 1024;

std::vector<ReaderCase> ReaderCases()
{
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray fill(kChunk - 3 - 1, 'x');  // after the mark, one byte short of the chunk
    const QString fillText = QString::fromLatin1(fill);
    return {
        {"Empty", "", {}},
        {"MarkOnly", bom, {}},
        {"OneLineNoEnd", "abc", {u"abc"_s}},
        {"CrLf", "a\r\nb\r\n", {u"a"_s, u"b"_s}},
        {"Cr", "a\rb\r", {u"a"_s, u"b"_s}},
        {"Lf", "a\nb\n", {u"a"_s, u"b"_s}},
        {"LfCr", "a\n\rb", {u"a"_s, u""_s, u"b"_s}},
        {"CrCr", "a\r\rb", {u"a"_s, u""_s, u"b"_s}},
        {"OnlyLineEnds", "\r\n\r\n", {u""_s, u""_s}},
        {"MarkThenText", bom + "\xD0\x96\r\n", {u"Ж"_s}},
        // Only the mark at the very start is skipped.
        {"SecondMarkKept", bom + bom + "a", {u"\uFEFFa"_s}},
        {"MalformedUtf8",
         "a\xFF"
         "b",
         {u"a\uFFFDb"_s}},
        {"CrLfAcrossChunks", bom + fill + "\r\nnext\r\n", {fillText, u"next"_s}},
        {"CrAtChunkEndThenText", bom + fill + "\rnext", {fillText, u"next"_s}},
        {"CharacterAcrossChunks", bom + fill + "\xD0\x96\r\n", {fillText + u"Ж"_s}},
        {"LongLine", QByteArray(3 * kChunk + 5, 'y') + "\nz", {QString(3 * kChunk + 5, u'y'), u"z"_s}},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, TableLineReaderTest, testing::ValuesIn(ReaderCases()),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(TableLineReader, MissingFileFails)
{
    QTemporaryDir dir;
    EXPECT_THROW(output::TableLineReader(dir.filePath(u"none.csv"_s)), platform::Failure);
}

}  // namespace
