#pragma once

#include "markup/TableNormaliser.h"
#include "markup/TagScan.h"

#include <QStringView>

#include <algorithm>

// The cell opening tags of table rows, as the normaliser reads them.
namespace markup::celltags {

// The end of the cell opening tag that begins at t: behind its first '>', or
// the end of the row.
inline qsizetype tagEnd(QStringView row, qsizetype t)
{
    const qsizetype gt = scan::indexOfChar(row, t, u'>');
    return gt < 0 ? row.size() : gt + 1;
}

// A tag's colspan; above kMaxColspan it counts as kMaxColspan.
inline qint64 colspan(QStringView tag)
{
    return std::min(scan::spanNumber(scan::attributeIn(tag, u"colspan")), kMaxColspan);
}

// A tag's rowspan; above kMaxRowspan it counts as kMaxRowspan.
inline qint64 rowspan(QStringView tag)
{
    return std::min(scan::spanNumber(scan::attributeIn(tag, u"rowspan")), kMaxRowspan);
}

}  // namespace markup::celltags
