#pragma once

#include <QString>

namespace harvest {

// Why the portal base address cannot be used, or an empty text when it can. A
// usable address is https with a host and nothing but an optional port after
// it: no user name or password (they would go into every log line), no path,
// query or fragment (every portal path is appended to it). The text names the
// address without its user name and password.
QString portalAddressProblem(const QString& base);

}  // namespace harvest
