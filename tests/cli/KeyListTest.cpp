/*
 * Writes list files byte for byte and checks the lines cli::readListFile makes of them across
 * encodings, line breaks and unreadable paths, then checks which lists cli::isBlankList takes for
 * blank. Both parts run from tables of cases, whose names become the suffixes of the test names
 * and stand for the cases in failure output. The reader answers with a platform::Outcome, so ok()
 * is checked before value() is taken.
 */
#include "cli/KeyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// UTF-16 code units of text, written out by hand in the given byte order.
QByteArray Utf16Bytes(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // Shifting and masking give the same bytes on a host of either byte order. У is U+0423, so
        // high is 0x04 and low is 0x23; little-endian output is 23 04.
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

struct FileCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

// Found by gtest through the argument's type; without it a failure would dump the raw bytes of the
// struct.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Cyrillic letters and № have different bytes in UTF-8, UTF-16 and Windows-1251, so a wrong choice
// of encoding shows in the result.
const QString kInstitution = u"Учреждение №1"_s;

class ReadListFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReadListFileTest, ReadsTheLinesAsTheWindowDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"keys.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A short write stops the test here instead of showing up later as wrong lines.
    ASSERT_EQ(file.write(GetParam().bytes), GetParam().bytes.size());
    // Closing flushes the buffered bytes before the reader opens the same path.
    file.close();

    const platform::Outcome<QStringList> lines = cli::readListFile(path);
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    EXPECT_EQ(lines.value(), GetParam().lines);
}

// CR, LF and CR LF each end one line, and a break at the very end adds no further line:
// "a\rb\n\nc" gives a, b, a blank line and c. Spaces around a number are kept. The Windows-1251
// literal is split after \xB9 because the digit 1 would otherwise be read as part of the hex
// escape.
INSTANTIATE_TEST_SUITE_P(
    KeyList, ReadListFileTest,
    ::testing::Values(FileCase{"Utf8WithMark",
                               QByteArray("\xEF\xBB\xBF") + kInstitution.toUtf8() + "\r\n 7530000048 \r\n",
                               {kInstitution, u" 7530000048 "_s}},
                      FileCase{"Utf16LittleEndianWithMark",
                               QByteArray("\xFF\xFE", 2) + Utf16Bytes(kInstitution + u"\r\nb"_s, true),
                               {kInstitution, u"b"_s}},
                      FileCase{"Utf16BigEndianWithMark",
                               QByteArray("\xFE\xFF", 2) + Utf16Bytes(kInstitution + u"\r\n\r\n"_s, false),
                               {kInstitution, u""_s}},
                      // As Notepad saves it on Windows 10 and later, and as a Linux editor does.
                      FileCase{
                          "Utf8WithoutMark", kInstitution.toUtf8() + "\r\n7530000048", {kInstitution, u"7530000048"_s}},
                      // "Учреждение №1" as a Windows desktop writes it: У 0xD3, ч 0xF7,
                      // р 0xF0, е 0xE5, ж 0xE6, д 0xE4, н 0xED, и 0xE8, № 0xB9.
                      FileCase{"Windows1251WithoutMark",
                               QByteArray("\xD3\xF7\xF0\xE5\xE6\xE4\xE5\xED\xE8\xE5 \xB9"
                                          "1\r\n7530000048"),
                               {kInstitution, u"7530000048"_s}},
                      FileCase{"LoneCrAndLfEndLinesToo", QByteArray("a\rb\n\nc"), {u"a"_s, u"b"_s, u""_s, u"c"_s}},
                      FileCase{"LastBreakAddsNoLine", QByteArray("a\r\n"), {u"a"_s}},
                      FileCase{"OneBreakIsOneBlankLine", QByteArray("\r\n"), {u""_s}},
                      FileCase{"EmptyFileHasNoLines", QByteArray(), {}},
                      FileCase{"MarkAloneHasNoLines", QByteArray("\xEF\xBB\xBF"), {}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(KeyList, MissingFileGivesTheReason)
{
    QTemporaryDir dir;
    const platform::Outcome<QStringList> lines = cli::readListFile(dir.filePath(u"none.txt"_s));
    EXPECT_FALSE(lines.ok());
    EXPECT_FALSE(lines.error().isEmpty());
}

TEST(KeyList, FolderIsNoListFile)
{
    QTemporaryDir dir;
    // The path exists but is a folder; that has to be an error, not a list without lines.
    const platform::Outcome<QStringList> lines = cli::readListFile(dir.path());
    EXPECT_FALSE(lines.ok());
    EXPECT_FALSE(lines.error().isEmpty());
}

struct BlankCase {
    const char* name;
    QStringList lines;
    bool blank;
};

void PrintTo(const BlankCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlankListTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankListTest, AsTheWindowsStartSeesIt)
{
    EXPECT_EQ(cli::isBlankList(GetParam().lines), GetParam().blank);
}

// A list is blank when no line holds anything beyond spaces, tabs and control characters, so a
// list without lines is blank too, and a single phrase among empty lines is enough to make it not
// blank.
INSTANTIATE_TEST_SUITE_P(KeyList, BlankListTest,
                         ::testing::Values(BlankCase{"NoLines", {}, true}, BlankCase{"OneEmptyLine", {u""_s}, true},
                                           BlankCase{"BlanksTabsAndControls", {u"  "_s, u"\t"_s, u"\x01\x1F"_s}, true},
                                           BlankCase{"OnePhraseAmongBlanks", {u""_s, u" x "_s, u""_s}, false},
                                           // A no-break space is no blank: the window would start a run.
                                           BlankCase{"NoBreakSpace", {u"\u00A0"_s}, false}),
                         [](const ::testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.name); });

}  // namespace
