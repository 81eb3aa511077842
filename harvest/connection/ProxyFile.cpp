/*
 * Turns the first non-blank line of proxy.txt into proxy settings in two stages. Reading splits
 * the line into raw text parts and throws when the file is unreadable or the line has no port
 * separator; a missing file or one of blank lines yields nullopt. The second stage checks host,
 * port and user name, decodes the credentials and returns failures instead of throwing. Messages
 * that quote a whole line go through the masking first, so the password stays out of them.
 */
#include "harvest/connection/ProxyFile.h"

#include "platform/BoundedRead.h"
#include "platform/Failure.h"
#include "platform/ShownAddress.h"
#include "platform/TextFileLines.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

bool isBlank(const QString& line)
{
    // An empty line counts as blank too, since all_of holds for an empty range.
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() <= 32; });
}

// The line as a message may show it: control characters as '?', at most 80 characters.
QString shownLine(const QString& line)
{
    constexpr qsizetype kShown = 80;
    QString shown = line.left(kShown);
    for (QChar& c : shown) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('?');
    }
    return line.size() > kShown ? shown + u"…"_s : shown;
}

}  // namespace

std::optional<ProxyLine> proxyFromLines(const QStringList& lines)
{
    const auto first = std::find_if_not(lines.cbegin(), lines.cend(), &isBlank);
    if (first == lines.cend())
        return std::nullopt;
    // The last '@' ends the user info, so a password may hold a raw '@'. For "u:p@h:8080", at is 3
    // and colon 5, giving host "h" and port "8080". Without '@', at is -1 and the search starts at
    // 0.
    const qsizetype at = first->lastIndexOf(QLatin1Char('@'));
    const qsizetype colon = first->indexOf(QLatin1Char(':'), at + 1);
    if (colon < 0) {
        throw platform::Failure(u"файл proxy.txt не в виде хост:порт, его первая непустая строка: \""_s +
                                shownLine(platform::shownAddress(*first)) + u"\""_s);
    }
    // The clamp matters without '@': left(-1) would return the whole line as user info.
    return ProxyLine{first->mid(at + 1, colon - at - 1), first->mid(colon + 1), first->left(std::max(at, qsizetype{0})),
                     at >= 0};
}

QString shownProxy(const ProxyLine& line)
{
    const QString hostPort = line.host + u":"_s + line.port;
    return line.hasUserInfo ? platform::shownAddress(line.userInfo + u"@"_s + hostPort) : hostPort;
}

std::optional<ProxyLine> readProxyFile(const QString& folder)
{
    const QString path = folder + u"proxy.txt"_s;
    // exists() follows links, so a dangling link looks absent; isSymLink() sends it on to the
    // read, whose failure stops a silent direct run.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return std::nullopt;
    // A pipe or device named proxy.txt is refused before anything is read from it.
    const platform::Outcome<QByteArray> bytes = platform::readRegularFile(path);
    if (!bytes)
        throw platform::Failure(u"Не удалось прочитать файл proxy.txt: "_s + bytes.error());
    return proxyFromLines(platform::textFileLines(bytes.value()));
}

std::optional<quint16> proxyPortNumber(const QString& port)
{
    // Five digits at most keep value within 99999, so the int cannot overflow. Leading zeros pass:
    // "00080" gives 80.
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

platform::Outcome<Proxy> usableProxy(const ProxyLine& line)
{
    if (!isProxyHostName(line.host))
        return platform::failed(u"неверное имя прокси-сервера в proxy.txt: \""_s + line.host + u"\""_s);
    const std::optional<quint16> port = proxyPortNumber(line.port);
    if (!port)
        return platform::failed(u"неверный порт прокси-сервера в proxy.txt: \""_s + line.port + u"\""_s);
    if (!line.hasUserInfo)
        return Proxy{line.host, *port, {}, {}};
    // user:password, each in percent form where it holds ':', '@' or '%'.
    const qsizetype colon = line.userInfo.indexOf(QLatin1Char(':'));
    // The first ':' separates, so a password may hold more of them.
    const QString user = colon < 0 ? line.userInfo : line.userInfo.left(colon);
    if (user.isEmpty() || line.userInfo.contains(u"://"_s)) {
        return platform::failed(u"неверное имя пользователя прокси-сервера в proxy.txt: \""_s +
                                shownLine(shownProxy(line)) + u"\"; нужна строка вида пользователь:пароль@хост:порт"_s);
    }
    const QString password = colon < 0 ? QString() : line.userInfo.mid(colon + 1);
    // Decoding follows the split, so an encoded colon is no separator: "a%3Ab:c" gives user "a:b"
    // and password "c".
    return Proxy{line.host, *port, QByteArray::fromPercentEncoding(user.toUtf8()),
                 QByteArray::fromPercentEncoding(password.toUtf8())};
}

bool isProxyHostName(const QString& host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        // ASCII only, with no brackets: "[::1]:80" arrives here as host "[" and is refused.
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
                        u == u'.' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace harvest
