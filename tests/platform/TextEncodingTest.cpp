#include "platform/TextEncoding.h"

#include "platform/SystemCodePage.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <initializer_list>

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
                    DecodeCase{"EightBitLettersNoMark", platform::toSystemCodePage(u"ключ"_s), u"ключ"_s,
                               TextEncoding::SystemCodePage},
                    DecodeCase{"OnlyAUtf8Mark", bytes({0xEF, 0xBB, 0xBF}), QString(), TextEncoding::Utf8},
                    DecodeCase{"EmptyFile", QByteArray(), QString(), TextEncoding::SystemCodePage},
                    DecodeCase{"HalfAMark", QByteArray("\xEF\xBB", 2), platform::fromSystemCodePage("\xEF\xBB"),
                               TextEncoding::SystemCodePage}),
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
        EncodeCase{"EmptyUtf8IsTheMarkAlone", QString(), TextEncoding::Utf8, bytes({0xEF, 0xBB, 0xBF})}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

}  // namespace
