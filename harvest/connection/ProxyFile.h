#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace harvest {

// "proxy.txt" in the program's folder: a first non-blank line of host, ':' and
// port selects an HTTP proxy for the run; "user:password@" before them gives the
// proxy's user name and password (percent forms such as %40 for '@' decoded).
// A file that says something else is refused: a user who set a proxy must
// never find the run gone direct.
struct ProxyLine {
    QString host;              // the text between the user info and the first ':' after it, as it stands
    QString port;              // all text after that ':', as it stands
    QString userInfo;          // the text before the last '@', as it stands
    bool hasUserInfo = false;  // the line holds an '@'
};

// The proxy as the log and every message show it: "host:port", or
// "user:***@host:port" (platform::shownAddress) when it has user info.
QString shownProxy(const ProxyLine& line);

// The proxy of the first line that holds more than blanks and control
// characters; nullopt when there is none. Raises platform::Failure, naming the
// line without its password, when no ':' follows the user info.
std::optional<ProxyLine> proxyFromLines(const QStringList& lines);

// Reads folder + "proxy.txt" (folder ends with a separator); nullopt when the
// file does not exist. Raises platform::Failure when it exists but cannot be
// read, is not a regular file (a pipe or device is refused before it is
// opened, so that reading it cannot hang), is larger than
// platform::kInputFileLimit, or is not host:port.
std::optional<ProxyLine> readProxyFile(const QString& folder);

// The proxy a line names, checked: a plain host name (isProxyHostName), a port
// number (proxyPortNumber) and, with user info, a user name that is not empty
// and holds no scheme. A failure names what is wrong with it, never the password.
struct Proxy {
    QString host;
    quint16 port = 0;
    QByteArray user;  // decoded from percent forms; empty: no credentials
    QByteArray password;
};
platform::Outcome<Proxy> usableProxy(const ProxyLine& line);

// The port as a number from 1 to 65535; nullopt for anything else (blanks included).
std::optional<quint16> proxyPortNumber(const QString& port);

// Whether host is a plain host name or IPv4 address: letters, digits, '-', '.'
// and '_' only, so that nothing in the file can add a scheme, user or path.
bool isProxyHostName(const QString& host);

}  // namespace harvest
