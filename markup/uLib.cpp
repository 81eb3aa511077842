#include "markup/uLib.h"

#include <QStringView>

namespace markup {

namespace {

const QString kEmpty;

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

}  // namespace

qsizetype FirstPos(const QString& marker, const QString& text)
{
    if (marker.isEmpty())
        return 0;
    return text.indexOf(marker) + 1;
}

qsizetype PosFrom(const QString& marker, const QString& text, qsizetype from)
{
    if (marker.isEmpty() || from < 1 || from > text.size() || text.size() - (from - 1) < marker.size())
        return 0;
    return text.indexOf(marker, from - 1) + 1;
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty())
        return text;
    QString result = text;
    result.replace(search, replacement, Qt::CaseSensitive);
    return result;
}

QString SubText(const QString& text, qsizetype pos, qsizetype count)
{
    if (count <= 0)
        return kEmpty;
    if (pos < 1)
        pos = 1;
    if (pos > text.size())
        return kEmpty;
    return text.mid(pos - 1, count);
}

QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QString ExtractBetween(const QString& text, const QString& startMarker, const QString& secondMarker,
                       const QString& endMarker)
{
    const qsizetype start = FirstPos(startMarker, text);
    if (start == 0)
        return kEmpty;
    qsizetype valueBegin = start + startMarker.size();
    if (!secondMarker.isEmpty()) {
        const qsizetype second = PosFrom(secondMarker, text, valueBegin);
        if (second == 0)
            return kEmpty;
        valueBegin = second + secondMarker.size();
    }
    const qsizetype end = PosFrom(endMarker, text, valueBegin);
    if (end > 0)
        return SubText(text, valueBegin, end - valueBegin);
    if (endMarker.isEmpty())
        return SubText(text, valueBegin, text.size() - valueBegin + 1);
    return kEmpty;
}

QString CleanMarkupText(const QString& text)
{
    struct Replacement {
        const char16_t* search;
        const char16_t* replacement;
    };
    static constexpr Replacement kSteps[] = {
        {u"&nbsp;", u" "},  {u"&bull;", u"-"},  {u"&times;", u"x"}, {u"&quot;", u"\""}, {u"&mdash;", u"-"},
        {u"&ndash;", u"-"}, {u"&laquo;", u"\""}, {u"&raquo;", u"\""}, {u"&lt;", u"<"},    {u"&gt;", u">"},
        {u"&#039;", u"'"},  {u"<br>", u" "},    {u"\r", u""},       {u"\n", u""},
    };
    QString decoded = text;
    for (const auto& step : kSteps)
        decoded.replace(QString::fromUtf16(step.search), QString::fromUtf16(step.replacement), Qt::CaseSensitive);

    // Tag removal in one pass: everything before the first '<' holds no '<', so
    // deleting the first tag and searching again is the same as skipping it.
    QString out;
    out.reserve(decoded.size());
    qsizetype i = 0;
    const qsizetype n = decoded.size();
    while (i < n) {
        const qsizetype open = decoded.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            out += QStringView(decoded).mid(i);
            break;
        }
        out += QStringView(decoded).mid(i, open - i);
        const qsizetype close = decoded.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        i = close + 1;
    }
    return out;
}

QString QuotesToApostrophes(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('"'), QLatin1Char('\''));
    return result;
}

qsizetype PosInPrefix(const QString& marker, const QString& text, qsizetype n)
{
    if (marker.isEmpty() || n <= 0)
        return 0;
    const QStringView prefix = QStringView(text).left(qMin(n, text.size()));
    return prefix.lastIndexOf(marker) + 1;
}

void SplitByDelimiter(const QString& text, const QString& delimiter, QStringList& list)
{
    if (delimiter.isEmpty()) {
        list.append(text);
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(delimiter, from);
        if (at < 0) {
            list.append(text.mid(from));
            return;
        }
        list.append(text.mid(from, at - from));
        from = at + delimiter.size();
    }
}

}  // namespace markup
