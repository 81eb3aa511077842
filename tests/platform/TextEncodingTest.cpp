// The operator's text files: byte-order marks, the system's code page, and
// Windows-1251 for files made on Windows.
#include "platform/TextEncoding.h"

#include "platform/SystemCodePage.h"
#include "platform/Windows1251.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

using namespace Qt::StringLiterals;
using platform::TextEncoding;

namespace {

QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (unsigned char v : values)
        out.append(static_cast<char>(v));
    return out;
}

// What valid UTF-8 beyond ASCII without a mark is read as: the system's code
// page where that is UTF-8 (Linux), UTF-8 without a mark elsewhere (Windows).
const TextEncoding kUnmarkedUtf8 =
    platform::systemCodePageIsUtf8() ? TextEncoding::SystemCodePage : TextEncoding::Utf8NoMark;

struct DecodeCase {
    const char* name;
    QByteArray file;
    QString text;
    TextEncoding encoding;
};

class DecodeTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, DecodesByByteOrderMark)
{
    const platform::DecodedText decoded = platform::decodeText(GetParam().file);
    EXPECT_EQ(decoded.text, GetParam().text);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
}

// "Ключ\r\n12" in each encoding, spelled out byte by byte: К U+041A, л U+043B,
// ю U+044E, ч U+0447.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTextTest,
    testing::Values(DecodeCase{"Utf8WithMark",
                               bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x9A, 0xD0, 0xBB, 0xD1, 0x8E, 0xD1, 0x87, 0x0D, 0x0A,
                                      0x31, 0x32}),
                               u"Ключ\r\n12"_s, TextEncoding::Utf8},
                    DecodeCase{"Utf16LEWithMark",
                               bytes({0xFF, 0xFE, 0x1A, 0x04, 0x3B, 0x04, 0x4E, 0x04, 0x47, 0x04, 0x0D, 0x00, 0x0A,
                                      0x00, 0x31, 0x00, 0x32, 0x00}),
                               u"Ключ\r\n12"_s, TextEncoding::Utf16LE},
                    DecodeCase{"Utf16BEWithMark",
                               bytes({0xFE, 0xFF, 0x04, 0x1A, 0x04, 0x3B, 0x04, 0x4E, 0x04, 0x47, 0x00, 0x0D, 0x00,
                                      0x0A, 0x00, 0x31, 0x00, 0x32}),
                               u"Ключ\r\n12"_s, TextEncoding::Utf16BE},
                    DecodeCase{"EightBitNoMark", QByteArray("7707083893\r\n5260000000\r\n"),
                               u"7707083893\r\n5260000000\r\n"_s, TextEncoding::SystemCodePage},
                    DecodeCase{"Utf8LettersNoMark", bytes({0xD0, 0xBA, 0xD0, 0xBB, 0xD1, 0x8E, 0xD1, 0x87}), u"ключ"_s,
                               kUnmarkedUtf8},
                    DecodeCase{"OnlyAUtf8Mark", bytes({0xEF, 0xBB, 0xBF}), QString(), TextEncoding::Utf8},
                    DecodeCase{"EmptyFile", QByteArray(), QString(), TextEncoding::SystemCodePage},
                    // Bytes that are not valid UTF-8 come from a Russian Windows desktop.
                    DecodeCase{"Windows1251NoMark", bytes({0xCA, 0xEB, 0xFE, 0xF7, 0x0D, 0x0A, 0x31, 0x32}),
                               u"Ключ\r\n12"_s, TextEncoding::Windows1251},
                    DecodeCase{"HalfAMark", QByteArray("\xEF\xBB", 2), u"п»"_s, TextEncoding::Windows1251}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

struct EncodeCase {
    const char* name;
    QString text;
    TextEncoding encoding;
    QByteArray file;
};

class EncodeTextTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextTest, EncodesWithTheLoadedMarkAndReadsBack)
{
    EXPECT_EQ(platform::encodeText(GetParam().text, GetParam().encoding), GetParam().file);
    const platform::DecodedText back = platform::decodeText(GetParam().file);
    EXPECT_EQ(back.text, GetParam().text);
    EXPECT_EQ(back.encoding, GetParam().encoding);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTextTest,
    testing::Values(
        EncodeCase{"Utf8", u"ю\r\n1"_s, TextEncoding::Utf8, bytes({0xEF, 0xBB, 0xBF, 0xD1, 0x8E, 0x0D, 0x0A, 0x31})},
        EncodeCase{"Utf16LE", u"ю\r\n1"_s, TextEncoding::Utf16LE,
                   bytes({0xFF, 0xFE, 0x4E, 0x04, 0x0D, 0x00, 0x0A, 0x00, 0x31, 0x00})},
        EncodeCase{"Utf16BE", u"ю\r\n1"_s, TextEncoding::Utf16BE,
                   bytes({0xFE, 0xFF, 0x04, 0x4E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x31})},
        EncodeCase{"EightBitHasNoMark", u"12\r\n34"_s, TextEncoding::SystemCodePage, QByteArray("12\r\n34")},
        EncodeCase{"EmptyUtf8IsTheMarkAlone", QString(), TextEncoding::Utf8, bytes({0xEF, 0xBB, 0xBF})},
        EncodeCase{"Windows1251HasNoMark", u"ю\r\n1"_s, TextEncoding::Windows1251, bytes({0xFE, 0x0D, 0x0A, 0x31})},
        EncodeCase{"Utf8NoMarkHasNoMark", u"ю\r\n1"_s, kUnmarkedUtf8, bytes({0xD1, 0x8E, 0x0D, 0x0A, 0x31})}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// One byte of the code page and the character it stands for, as the code page's
// chart gives them.
struct CodePoint {
    unsigned char byte;
    char16_t character;
};

class Windows1251Chart : public ::testing::TestWithParam<CodePoint> {};

TEST_P(Windows1251Chart, ByteAndCharacterMapBothWays)
{
    const CodePoint p = GetParam();
    const QByteArray byte(1, static_cast<char>(p.byte));
    EXPECT_EQ(platform::fromWindows1251(byte), QString(QChar(p.character)));
    EXPECT_EQ(platform::toWindows1251(QString(QChar(p.character))), byte);
}

INSTANTIATE_TEST_SUITE_P(Windows1251, Windows1251Chart,
                         ::testing::Values(CodePoint{0x41, u'A'}, CodePoint{0x7F, u'\u007F'}, CodePoint{0x80, u'Ђ'},
                                           CodePoint{0x88, u'€'}, CodePoint{0x96, u'–'}, CodePoint{0x97, u'—'},
                                           CodePoint{0x98, u'\u0098'}, CodePoint{0xA0, u'\u00A0'},
                                           CodePoint{0xA5, u'Ґ'}, CodePoint{0xA8, u'Ё'}, CodePoint{0xAB, u'«'},
                                           CodePoint{0xB2, u'І'}, CodePoint{0xB8, u'ё'}, CodePoint{0xB9, u'№'},
                                           CodePoint{0xBB, u'»'}, CodePoint{0xBF, u'ї'}, CodePoint{0xC0, u'А'},
                                           CodePoint{0xDF, u'Я'}, CodePoint{0xE0, u'а'}, CodePoint{0xFF, u'я'}));

TEST(Windows1251, EveryByteComesBackAsItWasRead)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = platform::fromWindows1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(platform::toWindows1251(text), all);
}

TEST(Windows1251, CharactersWithoutAByteBecomeOneQuestionMarkEach)
{
    // 日 has no byte; U+1F600 (two UTF-16 units) is one character, one '?'.
    EXPECT_EQ(platform::toWindows1251(u"я日\U0001F600я"_s), bytes({0xFF, '?', '?', 0xFF}));
}

// What a file without a byte-order mark is read as.
struct Unmarked {
    const char* name;
    QByteArray bytes;
    QString text;
    TextEncoding encoding;
};

void PrintTo(const Unmarked& c, std::ostream* os)
{
    *os << c.name;
}

class UnmarkedFile : public ::testing::TestWithParam<Unmarked> {};

TEST_P(UnmarkedFile, IsReadAndWrittenBackAsItCame)
{
    const Unmarked& c = GetParam();
    const platform::DecodedText decoded = platform::decodeText(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(platform::encodeText(decoded.text, decoded.encoding), c.bytes);
}

// "Ключ №1\r\n" in Windows-1251 and in UTF-8, byte by byte: К 0xCA / D0 9A,
// л 0xEB / D0 BB, ю 0xFE / D1 8E, ч 0xF7 / D1 87, № 0xB9 / E2 84 96. On Linux
// the system's 8-bit code page is UTF-8.
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, UnmarkedFile,
    ::testing::Values(
        Unmarked{"Windows1251Letters", bytes({0xCA, 0xEB, 0xFE, 0xF7, 0x20, 0xB9, 0x31, 0x0D, 0x0A}), u"Ключ №1\r\n"_s,
                 TextEncoding::Windows1251},
        Unmarked{"Utf8Letters",
                 bytes({0xD0, 0x9A, 0xD0, 0xBB, 0xD1, 0x8E, 0xD1, 0x87, 0x20, 0xE2, 0x84, 0x96, 0x31, 0x0D, 0x0A}),
                 u"Ключ №1\r\n"_s, kUnmarkedUtf8},
        Unmarked{"AsciiOnly", QByteArray("7707083893\r\n"), u"7707083893\r\n"_s, TextEncoding::SystemCodePage},
        Unmarked{"Empty", QByteArray(), QString(), TextEncoding::SystemCodePage},
        // Sequences a UTF-8 reader must refuse: a lead byte cut off at the end,
        // an overlong form, an encoded surrogate, half of a byte-order mark.
        Unmarked{"CutOffAtTheEnd", bytes({0x31, 0xD0}), u"1Р"_s, TextEncoding::Windows1251},
        Unmarked{"Overlong", bytes({0xC0, 0xAF}), u"АЇ"_s, TextEncoding::Windows1251},
        Unmarked{"EncodedSurrogate", bytes({0xED, 0xA0, 0x80}), u"н\u00A0Ђ"_s, TextEncoding::Windows1251},
        Unmarked{"HalfAMark", bytes({0xEF, 0xBB}), u"п»"_s, TextEncoding::Windows1251}),
    [](const ::testing::TestParamInfo<Unmarked>& info) { return std::string(info.param.name); });

TEST(TextEncoding, MarkedFilesKeepTheirMark)
{
    // A mark decides even when the rest would not be valid UTF-8 without it.
    const platform::DecodedText utf8 = platform::decodeText(bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x9A}));
    EXPECT_EQ(utf8.text, u"К"_s);
    EXPECT_EQ(utf8.encoding, TextEncoding::Utf8);
    const platform::DecodedText utf16 = platform::decodeText(bytes({0xFF, 0xFE, 0x1A, 0x04}));
    EXPECT_EQ(utf16.text, u"К"_s);
    EXPECT_EQ(utf16.encoding, TextEncoding::Utf16LE);
}

}  // namespace
