#include "platform/Windows1251.h"

namespace platform {

namespace {

// The characters of the bytes 0x80 to 0xBF. The bytes 0xC0 to 0xFF are the
// Russian alphabet А to я, U+0410 to U+044F, in order.
constexpr char16_t kUpperHalf[64] = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',  // 0x80
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',  // 0x88
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',  // 0x90
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',  // 0x98
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',  // 0xA0
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',  // 0xA8
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',  // 0xB0
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',  // 0xB8
};
constexpr unsigned char kFirstLetterByte = 0xC0;
constexpr char16_t kFirstLetter = u'\u0410';  // А
constexpr char16_t kLastLetter = u'\u044F';   // я

char16_t charOf(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= kFirstLetterByte)
        return static_cast<char16_t>(kFirstLetter + (byte - kFirstLetterByte));
    return kUpperHalf[byte - 0x80];
}

// The byte of a character; '?' when the code page has none.
char byteOf(char16_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    if (c >= kFirstLetter && c <= kLastLetter)
        return static_cast<char>(kFirstLetterByte + (c - kFirstLetter));
    for (int i = 0; i < 64; ++i) {
        if (kUpperHalf[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString fromWindows1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(charOf(static_cast<unsigned char>(b)));
    return text;
}

QByteArray toWindows1251(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the 16-bit range is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append(byteOf(c.unicode()));
    }
    return bytes;
}

}  // namespace platform
