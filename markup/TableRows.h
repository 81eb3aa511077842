#pragma once

#include <QString>
#include <QStringList>

namespace markup {

// The row scan over a table's markup: every row from a plain "<tr>" up to, not
// including, the first "</tr>" at or after it, in order. Only the exact texts
// "<tr>" and "</tr>" count. A "<tr>" with no later "</tr>" gives the rest of
// the markup as the last row, and the scan ends there.
QStringList tableRows(const QString& markup);

}  // namespace markup
