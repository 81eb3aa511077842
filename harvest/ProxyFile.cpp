#include "harvest/ProxyFile.h"

#include "platform/Failure.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QStringList TextFileLines(const QByteArray& bytes)
{
    const QString text = platform::DecodeText(bytes).text;
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

std::optional<ProxyLine> ProxyFromLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const QString& first = lines.first();
    const qsizetype colon = first.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    return ProxyLine{first.left(colon), first.mid(colon + 1)};
}

std::optional<ProxyLine> ReadProxyFile(const QString& folder)
{
    const QString path = folder + u"proxy.txt"_s;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Failure(u"Не удалось прочитать файл proxy.txt: "_s + file.errorString());
    return ProxyFromLines(TextFileLines(file.readAll()));
}

std::optional<quint16> ProxyPortNumber(const QString& port)
{
    if (port.isEmpty() || port.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : port) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

bool IsProxyHostName(const QString& host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
                        u == u'.' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}
