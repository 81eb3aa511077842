#pragma once

#include <QString>

namespace platform {

// An address (the portal's, a proxy's "user:password@host:port" line, with or
// without a scheme) as it may be written anywhere: to the log, the report,
// the journal, standard output or standard error. A password in its user info
// becomes "***" ("user:***@host:port"); user info without a ':' may itself be
// a secret (a token) and becomes "***" as a whole. The user info is everything
// between the scheme and the last '@' or "%40" (a separator written in percent
// form hides a password as well), so that a password holding '@', '/' or ':'
// is hidden too; an address without either is returned as it stands.
QString shownAddress(const QString& address);

}  // namespace platform
