#pragma once

#include "harvest/seam/ControlSnapshot.h"

#include <QString>

// The addresses of the registry search's result pages.
namespace harvest {

// The key phrase as the search string: its UTF-8 bytes, ASCII letters and digits
// unchanged, every other byte (the blank too) as '%' and two upper-case hex digits.
QString UrlEncode(const QString& keyPhrase);

// The filter fragments of the check boxes and year boxes, in query order.
QString filterFragments(const ControlSnapshot& controls);

// The first result page of a key phrase (portalBase: scheme and host, no trailing slash).
QString firstSearchUrl(const QString& portalBase, const QString& keyPhrase, const ControlSnapshot& controls);

// A further result page: the first page's parameters with pageNumber, plus the
// three empty saved-search parameters at the end.
QString nextSearchUrl(const QString& portalBase, const QString& keyPhrase, const ControlSnapshot& controls,
                      const QString& pageNumber);

}  // namespace harvest
