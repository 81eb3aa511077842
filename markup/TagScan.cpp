#include "markup/TagScan.h"

#include <limits>

namespace markup::scan {

bool matchesAt(QStringView text, qsizetype pos, QStringView lowerMarker)
{
    if (pos < 0 || text.size() - pos < lowerMarker.size())
        return false;
    const char16_t* t = text.utf16() + pos;
    const char16_t* m = lowerMarker.utf16();
    for (qsizetype i = 0; i < lowerMarker.size(); ++i) {
        if (lowerAscii(t[i]) != m[i])
            return false;
    }
    return true;
}

qsizetype findTag(QStringView text, qsizetype from, QStringView lowerMarker)
{
    const QChar first = lowerMarker.front();
    for (qsizetype p = text.indexOf(first, from); p >= 0; p = text.indexOf(first, p + 1)) {
        if (text.size() - p < lowerMarker.size())
            return -1;
        if (matchesAt(text, p, lowerMarker))
            return p;
    }
    return -1;
}

qsizetype findCaseless(QStringView text, qsizetype from, QStringView lowerMarker)
{
    const qsizetype last = text.size() - lowerMarker.size();
    for (qsizetype p = from < 0 ? 0 : from; p <= last; ++p) {
        if (matchesAt(text, p, lowerMarker))
            return p;
    }
    return -1;
}

QStringView attributeIn(QStringView tag, QStringView lowerName)
{
    // name and '=' are probed together; '=' is no letter, so it compares as itself.
    qsizetype at = 0;
    for (;;) {
        at = findCaseless(tag, at, lowerName);
        if (at < 0)
            return {};
        const qsizetype eq = at + lowerName.size();
        if (eq < tag.size() && tag.at(eq) == u'=')
            break;
        ++at;
    }
    const qsizetype begin = at + lowerName.size() + 2;
    if (begin >= tag.size())
        return {};
    qsizetype end = tag.indexOf(u'"', begin);
    if (end < 0)
        end = tag.size();
    return tag.mid(begin, end - begin);
}

qint64 spanNumber(QStringView value)
{
    qsizetype i = 0;
    bool negative = false;
    if (!value.isEmpty() && (value.at(0) == u'+' || value.at(0) == u'-')) {
        negative = value.at(0) == u'-';
        i = 1;
    }
    if (i == value.size())
        return 1;
    qint64 number = 0;
    for (; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 1;
        number = number * 10 + (c - u'0');
        if (number > qint64(std::numeric_limits<qint32>::max()) + 1)
            return 1;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<qint32>::max() || number < std::numeric_limits<qint32>::min())
        return 1;
    return number;
}

}  // namespace markup::scan
