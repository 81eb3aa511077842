#include "platform/ShownAddress.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform {

QString shownAddress(const QString& address)
{
    const qsizetype scheme = address.indexOf(u"://"_s);
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const qsizetype encodedAt = address.lastIndexOf(u"%40"_s, -1, Qt::CaseInsensitive);
    // The last '@' or "%40" ends the user part, so a password containing '@' is hidden completely.
    const qsizetype separator = std::max(at, encodedAt);
    if (separator < start)
        return address;
    const QString userInfo = address.mid(start, separator - start);
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    const QString shownUser = colon < 0 ? u"***"_s : QString(userInfo.left(colon) + u":***"_s);
    return address.left(start) + shownUser + address.mid(separator);
}

}  // namespace platform
