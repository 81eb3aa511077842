#include "window/KeyFile.h"

#include "platform/SystemCodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace keyfile {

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

}  // namespace

Decoded Decode(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (bytes.startsWith(kUtf8Bom))
        return {decodeWith(QStringConverter::Utf8, view.sliced(kUtf8Bom.size())), Encoding::Utf8};
    if (bytes.startsWith(kUtf16LEBom))
        return {decodeWith(QStringConverter::Utf16LE, view.sliced(kUtf16LEBom.size())), Encoding::Utf16LE};
    if (bytes.startsWith(kUtf16BEBom))
        return {decodeWith(QStringConverter::Utf16BE, view.sliced(kUtf16BEBom.size())), Encoding::Utf16BE};
    return {platform::FromSystemCodePage(bytes), Encoding::SystemCodePage};
}

QByteArray Encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
        case Encoding::Utf8:
            return kUtf8Bom + encodeWith(QStringConverter::Utf8, text);
        case Encoding::Utf16LE:
            return kUtf16LEBom + encodeWith(QStringConverter::Utf16LE, text);
        case Encoding::Utf16BE:
            return kUtf16BEBom + encodeWith(QStringConverter::Utf16BE, text);
        case Encoding::SystemCodePage:
            break;
    }
    return platform::ToSystemCodePage(text);
}

ReadResult Read(const QString& path)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.content = Decode(bytes);
    return result;
}

QString Write(const QString& path, const QString& text, Encoding encoding)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = Encode(text, encoding);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

}  // namespace keyfile
