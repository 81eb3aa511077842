// Windows-1251 and the choice of encoding for the operator's text files.
#include "platform/SystemCodePage.h"
#include "platform/TextEncoding.h"
#include "platform/Windows1251.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using platform::TextEncoding;

namespace {

QByteArray Bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (const unsigned char v : values)
        out.append(static_cast<char>(v));
    return out;
}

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
    EXPECT_EQ(platform::toWindows1251(u"я日\U0001F600я"_s), Bytes({0xFF, '?', '?', 0xFF}));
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
    const platform::DecodedText decoded = platform::DecodeText(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(platform::EncodeText(decoded.text, decoded.encoding), c.bytes);
}

// "Ключ №1\r\n" in Windows-1251 and in UTF-8, byte by byte: К 0xCA / D0 9A,
// л 0xEB / D0 BB, ю 0xFE / D1 8E, ч 0xF7 / D1 87, № 0xB9 / E2 84 96. On Linux
// the system's 8-bit code page is UTF-8.
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, UnmarkedFile,
    ::testing::Values(
        Unmarked{"Windows1251Letters", Bytes({0xCA, 0xEB, 0xFE, 0xF7, 0x20, 0xB9, 0x31, 0x0D, 0x0A}), u"Ключ №1\r\n"_s,
                 TextEncoding::Windows1251},
        Unmarked{"Utf8Letters",
                 Bytes({0xD0, 0x9A, 0xD0, 0xBB, 0xD1, 0x8E, 0xD1, 0x87, 0x20, 0xE2, 0x84, 0x96, 0x31, 0x0D, 0x0A}),
                 u"Ключ №1\r\n"_s, TextEncoding::SystemCodePage},
        Unmarked{"AsciiOnly", QByteArray("7707083893\r\n"), u"7707083893\r\n"_s, TextEncoding::SystemCodePage},
        Unmarked{"Empty", QByteArray(), QString(), TextEncoding::SystemCodePage},
        // Sequences a UTF-8 reader must refuse: a lead byte cut off at the end,
        // an overlong form, an encoded surrogate, half of a byte-order mark.
        Unmarked{"CutOffAtTheEnd", Bytes({0x31, 0xD0}), u"1Р"_s, TextEncoding::Windows1251},
        Unmarked{"Overlong", Bytes({0xC0, 0xAF}), u"АЇ"_s, TextEncoding::Windows1251},
        Unmarked{"EncodedSurrogate", Bytes({0xED, 0xA0, 0x80}), u"н\u00A0Ђ"_s, TextEncoding::Windows1251},
        Unmarked{"HalfAMark", Bytes({0xEF, 0xBB}), u"п»"_s, TextEncoding::Windows1251}),
    [](const ::testing::TestParamInfo<Unmarked>& info) { return std::string(info.param.name); });

TEST(TextEncoding, MarkedFilesKeepTheirMark)
{
    // A mark decides even when the rest would not be valid UTF-8 without it.
    const platform::DecodedText utf8 = platform::DecodeText(Bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x9A}));
    EXPECT_EQ(utf8.text, u"К"_s);
    EXPECT_EQ(utf8.encoding, TextEncoding::Utf8);
    const platform::DecodedText utf16 = platform::DecodeText(Bytes({0xFF, 0xFE, 0x1A, 0x04}));
    EXPECT_EQ(utf16.text, u"К"_s);
    EXPECT_EQ(utf16.encoding, TextEncoding::Utf16LE);
}

}  // namespace
