#include "platform/LogTimestamp.h"

namespace platform {

namespace {

// Removes the time-zone field ('t', outside quoted text) from a time format,
// with the blank that separates it from the rest.
QString withoutZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

}  // namespace

QString logTimestamp(const QDateTime& at, const QLocale& locale)
{
    const QString date = locale.toString(at.date(), QLocale::ShortFormat);
    const QString time = locale.toString(at.time(), withoutZone(locale.timeFormat(QLocale::LongFormat)));
    return date + QLatin1Char(' ') + time;
}

QString logTimestamp()
{
    return logTimestamp(QDateTime::currentDateTime(), QLocale::system());
}

}  // namespace platform
