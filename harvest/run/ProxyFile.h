#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace harvest {

// "proxy.txt" in the program's folder: a first line of host, ':' and port
// selects an HTTP proxy for the run.
struct ProxyLine {
    QString host;  // the text before the first ':', as it stands
    QString port;  // all text after it, as it stands
};

// The proxy of the first line; nullopt when there is no line or it has no ':'.
std::optional<ProxyLine> proxyFromLines(const QStringList& lines);

// Reads folder + "proxy.txt" (folder ends with a separator); nullopt when the
// file does not exist. Raises platform::Failure when it exists but cannot be read.
std::optional<ProxyLine> readProxyFile(const QString& folder);

// The port as a number from 1 to 65535; nullopt for anything else (blanks included).
std::optional<quint16> proxyPortNumber(const QString& port);

// Whether host is a plain host name or IPv4 address: letters, digits, '-', '.'
// and '_' only, so that nothing in the file can add a scheme, user or path.
bool isProxyHostName(const QString& host);

}  // namespace harvest
