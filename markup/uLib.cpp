#include "markup/uLib.h"

#include <QStringMatcher>
#include <QStringView>

namespace markup {

namespace {

const QString kEmpty;

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

// Finds a needle again and again in one text: a single character goes through
// the vectorised character search, longer needles through one matcher built once.
class Finder {
public:
    explicit Finder(const QString& needle) : m_needle(needle), m_matcher(needle) {}

    qsizetype next(QStringView text, qsizetype from) const
    {
        if (m_needle.size() == 1)
            return text.indexOf(m_needle.at(0), from);
        return m_matcher.indexIn(text, from);
    }

private:
    const QString& m_needle;
    QStringMatcher m_matcher;
};

// The entities that CleanMarkupText decodes, in the order it replaces them.
// Each begins with '&', ends with ';' and holds no other '&' or ';', so no two
// occurrences overlap, and no replacement character can complete another
// entity: replacing them one after another equals one left-to-right pass.
struct Entity {
    QStringView search;
    QChar replacement;
};
constexpr Entity kEntities[] = {
    {u"&nbsp;", u' '},  {u"&bull;", u'-'},  {u"&times;", u'x'}, {u"&quot;", u'"'},
    {u"&mdash;", u'-'}, {u"&ndash;", u'-'}, {u"&laquo;", u'"'}, {u"&raquo;", u'"'},
    {u"&lt;", u'<'},    {u"&gt;", u'>'},    {u"&#039;", u'\''},
};

// Replaces the entities of kEntities in one pass.
QString decodeEntities(const QString& text)
{
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text;
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (amp >= 0) {
        const QStringView rest = view.mid(amp);
        const Entity* hit = nullptr;
        for (const Entity& entity : kEntities) {
            if (rest.startsWith(entity.search)) {
                hit = &entity;
                break;
            }
        }
        if (hit) {
            out += view.mid(from, amp - from);
            out += hit->replacement;
            from = amp + hit->search.size();
            amp = text.indexOf(u'&', from);
        } else {
            amp = text.indexOf(u'&', amp + 1);
        }
    }
    out += view.mid(from);
    return out;
}

// "<br>" becomes a blank, CR and LF go, and tags are removed, in one pass.
// "<br>" holds no CR or LF, so replacing it before deleting line breaks means
// matching it in the text as it stands. Tag removal then sees that stream:
// deleting the first tag and searching again from the front equals skipping
// from each '<' to the next '>', because what precedes that '<' holds none.
QString breaksAndTags(const QString& text)
{
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    qsizetype len = 0;
    bool inTag = false;
    for (qsizetype i = 0; i < n; ++i) {
        QChar ch = s[i];
        if (ch == u'\r' || ch == u'\n')
            continue;
        if (ch == u'<' && i + 3 < n && s[i + 1] == u'b' && s[i + 2] == u'r' && s[i + 3] == u'>') {
            ch = u' ';
            i += 3;
        }
        if (inTag) {
            if (ch == u'>')
                inTag = false;
        } else if (ch == u'<') {
            inTag = true;
        } else {
            o[len++] = ch;
        }
    }
    out.truncate(len);
    return out;
}

}  // namespace

qsizetype firstPos(const QString& marker, const QString& text)
{
    if (marker.isEmpty())
        return 0;
    return text.indexOf(marker) + 1;
}

qsizetype posFrom(const QString& marker, const QString& text, qsizetype from)
{
    if (marker.isEmpty() || from < 1 || from > text.size() || text.size() - (from - 1) < marker.size())
        return 0;
    return text.indexOf(marker, from - 1) + 1;
}

// QString::replace moves the tail of the text once per batch of matches,
// which is quadratic on texts with many matches; this builds the result once.
QString replaceAll(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty())
        return text;
    const Finder finder(search);
    const QStringView view(text);
    qsizetype at = finder.next(view, 0);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        out += view.mid(from, at - from);
        out += replacement;
        from = at + search.size();
        at = finder.next(view, from);
    }
    out += view.mid(from);
    return out;
}

QString subText(const QString& text, qsizetype pos, qsizetype count)
{
    if (count <= 0)
        return kEmpty;
    if (pos < 1)
        pos = 1;
    if (pos > text.size())
        return kEmpty;
    const qsizetype available = text.size() - (pos - 1);
    return text.mid(pos - 1, count < available ? count : available);
}

QString trimControls(const QString& text)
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
    const qsizetype start = firstPos(startMarker, text);
    if (start == 0)
        return kEmpty;
    qsizetype valueBegin = start + startMarker.size();
    if (!secondMarker.isEmpty()) {
        const qsizetype second = posFrom(secondMarker, text, valueBegin);
        if (second == 0)
            return kEmpty;
        valueBegin = second + secondMarker.size();
    }
    const qsizetype end = posFrom(endMarker, text, valueBegin);
    if (end > 0)
        return subText(text, valueBegin, end - valueBegin);
    if (endMarker.isEmpty())
        return subText(text, valueBegin, text.size() - valueBegin + 1);
    return kEmpty;
}

QString CleanMarkupText(const QString& text)
{
    return breaksAndTags(decodeEntities(text));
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
    // The scan that steps one character past each match's start finds every
    // occurrence, so its last match is the last occurrence in the prefix.
    const QStringView prefix = QStringView(text).left(qMin(n, text.size()));
    const qsizetype lastStart = prefix.size() - marker.size();
    if (lastStart < 0)
        return 0;
    // The search starts at the last place where the whole marker fits: Qt 6.4's
    // default start (the view's size) lets a one-character marker match the
    // character just past the view's end.
    return prefix.lastIndexOf(QStringView(marker), lastStart) + 1;
}

void SplitByDelimiter(const QString& text, const QString& delimiter, QStringList& list)
{
    if (delimiter.isEmpty()) {
        list.append(text);
        return;
    }
    const Finder finder(delimiter);
    const QStringView view(text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = finder.next(view, from);
        if (at < 0) {
            list.append(view.mid(from).toString());
            return;
        }
        list.append(view.mid(from, at - from).toString());
        from = at + delimiter.size();
    }
}

}  // namespace markup
