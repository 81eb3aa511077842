#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

// The log timestamp: the local date in the locale's short date format, a blank,
// and the local time in the locale's long time format without a time-zone name.
QString logTimestamp();
QString logTimestamp(const QDateTime& at, const QLocale& locale);

}  // namespace platform
