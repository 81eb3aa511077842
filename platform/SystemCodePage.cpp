/*
 * Converts text through Qt's converters for the system encoding and probes once whether it is
 * UTF-8.
 */
#include "platform/SystemCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace platform {

QByteArray toSystemCodePage(const QString& text)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QString fromSystemCodePage(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::System);
    return decoder.decode(bytes);
}

bool systemCodePageIsUtf8()
{
    // U+044F is D1 8F in UTF-8; the first answer holds for the process.
    static const bool kUtf8 = toSystemCodePage(u"\u044F"_s) == QByteArrayLiteral("\xD1\x8F");
    return kUtf8;
}

}  // namespace platform
