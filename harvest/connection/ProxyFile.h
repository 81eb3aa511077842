#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace harvest {

// "proxy.txt" in the program's folder: a first non-blank line of host, ':' and
// port selects an HTTP proxy for the run. A file that says something else is
// refused: a user who set a proxy must never find the run gone direct.
struct ProxyLine {
    QString host;  // the text before the first ':', as it stands
    QString port;  // all text after it, as it stands
};

// The proxy of the first line that holds more than blanks and control
// characters; nullopt when there is none. Raises platform::Failure, naming the
// line, when that line has no ':'.
std::optional<ProxyLine> proxyFromLines(const QStringList& lines);

// Reads folder + "proxy.txt" (folder ends with a separator); nullopt when the
// file does not exist. Raises platform::Failure when it exists but cannot be
// read, is larger than platform::kInputFileLimit, or is not host:port.
std::optional<ProxyLine> readProxyFile(const QString& folder);

// The proxy a line names, checked: a plain host name (isProxyHostName) and a
// port number (proxyPortNumber). A failure names what is wrong with it.
struct Proxy {
    QString host;
    quint16 port = 0;
};
platform::Outcome<Proxy> usableProxy(const ProxyLine& line);

// The port as a number from 1 to 65535; nullopt for anything else (blanks included).
std::optional<quint16> proxyPortNumber(const QString& port);

// Whether host is a plain host name or IPv4 address: letters, digits, '-', '.'
// and '_' only, so that nothing in the file can add a scheme, user or path.
bool isProxyHostName(const QString& host);

}  // namespace harvest
