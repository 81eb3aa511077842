/*
 * Reads the proxy line and splits it, leaving the parts unchecked; whether they are usable is told
 * by the separate port and host checks, which a caller has to ask for itself.
 */
#include "harvest/run/ProxyFile.h"

#include "platform/Failure.h"
#include "platform/TextFileLines.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace harvest {

std::optional<ProxyLine> proxyFromLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const QString& first = lines.first();
    const qsizetype colon = first.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    // Only the first colon splits: "host:8080:x" gives the port "8080:x", which proxyPortNumber()
    // refuses, and ":8080" gives an empty host, which isProxyHostName() refuses.
    return ProxyLine{first.left(colon), first.mid(colon + 1)};
}

std::optional<ProxyLine> readProxyFile(const QString& folder)
{
    const QString path = folder + u"proxy.txt"_s;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Failure(u"Не удалось прочитать файл proxy.txt: "_s + file.errorString());
    return proxyFromLines(platform::textFileLines(file.readAll()));
}

std::optional<quint16> proxyPortNumber(const QString& port)
{
    // Five digits reach at most 99999, so the sum below cannot overflow an int. Leading zeros
    // count towards the five: "00080" is 80, "000080" is refused.
    if (port.isEmpty() || port.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : port) {
        // Compared with ASCII digits, so signs, spaces and the digits of other scripts are
        // refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

bool isProxyHostName(const QString& host)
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

}  // namespace harvest
