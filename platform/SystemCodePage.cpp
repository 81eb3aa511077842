#include "platform/SystemCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

}  // namespace platform
