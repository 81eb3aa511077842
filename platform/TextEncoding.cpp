/*
 * Turns a file's bytes into text plus a tag for their encoding, and text back into bytes under
 * such a tag, so a file can be written in the form it was read in. Decoding goes from the surest
 * sign to the weakest: a byte-order mark, then UTF-8 validity, then the system's code page.
 * encodeText() puts back the mark that decodeText() cut off.
 */
#include "platform/TextEncoding.h"

#include "platform/SystemCodePage.h"
#include "platform/Windows1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace platform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes. The
    // decoding itself runs on conversion to QString, so hasError() means something only after
    // that.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

DecodedText decodeText(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (bytes.startsWith(kUtf8Bom))
        return {decodeWith(QStringConverter::Utf8, view.sliced(kUtf8Bom.size())), TextEncoding::Utf8};
    if (bytes.startsWith(kUtf16LEBom))
        return {decodeWith(QStringConverter::Utf16LE, view.sliced(kUtf16LEBom.size())), TextEncoding::Utf16LE};
    if (bytes.startsWith(kUtf16BEBom))
        return {decodeWith(QStringConverter::Utf16BE, view.sliced(kUtf16BEBom.size())), TextEncoding::Utf16BE};
    if (!isValidUtf8(view))
        return {fromWindows1251(view), TextEncoding::Windows1251};
    // Pure ASCII doesn't tell the encodings apart, so "abc" is tagged SystemCodePage, while D1 8F
    // becomes Utf8NoMark where the system's page is not UTF-8.
    const bool ascii =
        std::all_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !systemCodePageIsUtf8())
        return {decodeWith(QStringConverter::Utf8, view), TextEncoding::Utf8NoMark};
    return {fromSystemCodePage(bytes), TextEncoding::SystemCodePage};
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Utf8:
            return kUtf8Bom + encodeWith(QStringConverter::Utf8, text);
        case TextEncoding::Utf16LE:
            return kUtf16LEBom + encodeWith(QStringConverter::Utf16LE, text);
        case TextEncoding::Utf16BE:
            return kUtf16BEBom + encodeWith(QStringConverter::Utf16BE, text);
        case TextEncoding::Windows1251:
            return toWindows1251(text);
        case TextEncoding::Utf8NoMark:
            return encodeWith(QStringConverter::Utf8, text);
        case TextEncoding::SystemCodePage:
            break;
    }
    return toSystemCodePage(text);
}

}  // namespace platform
