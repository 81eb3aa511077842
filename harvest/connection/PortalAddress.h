#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace harvest {

// Checks the portal base address. A usable address is https with a host and
// nothing but an optional port after it: no user name or password (they would
// go into every log line), no path, query or fragment (every portal path is
// appended to it). A failure says why the address cannot be used and names it
// as platform::shownAddress shows it (its password as "***").
platform::Outcome<> checkPortalAddress(const QString& base);

}  // namespace harvest
