#include "markup/TagScan.h"

#include <limits>

namespace markup::scan {

QStringView attributeIn(QStringView tag, QStringView lowerName)
{
    // The first "name=" is the first '=' that has the name right before it
    // (all candidates have the same length). Most tags hold no '=' at all.
    const qsizetype length = lowerName.size();
    qsizetype eq = indexOfChar(tag, length, u'=');
    while (eq >= 0 && !matchesAt(tag, eq - length, lowerName))
        eq = indexOfChar(tag, eq + 1, u'=');
    if (eq < 0)
        return {};
    const qsizetype begin = eq + 2;  // past the '=' and the opening quote
    if (begin >= tag.size())
        return {};
    qsizetype end = indexOfChar(tag, begin, u'"');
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
