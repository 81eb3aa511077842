/*
 * Builds random markup by joining tokens from fixed pools, from loose page text to whole tables
 * with odd spans and missing tags. Each choice ends in number, which draws from the object's one
 * engine, so a text depends on the seed and on the draws made before it. Adding, removing or
 * reordering a draw or a pool entry therefore changes the cases a given seed yields. Some pools
 * hold halves of tags or entities that can meet and form whole ones.
 */
#include "MarkupGenerator.h"

using namespace Qt::StringLiterals;

// low must not be above high, or the distribution's behaviour is undefined. Its algorithm is left
// to the standard library, so the same seed may give other texts with another library.
int MarkupGenerator::number(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_engine);
}

bool MarkupGenerator::chance(int percent)
{
    return number(1, 100) <= percent;
}

// The pool must not be empty, since the range would then be 0 to -1.
QString MarkupGenerator::pick(const QStringList& pool)
{
    return pool.at(number(0, int(pool.size()) - 1));
}

QString MarkupGenerator::tokens(const QStringList& pool, int maxCount)
{
    QString text;
    const int count = number(0, maxCount);
    for (int i = 0; i < count; ++i)
        text += pick(pool);
    return text;
}

// One time in ten the marker is empty. Five times in ten it is a stretch of 1 to 4 characters, cut
// short at the end of the text, so it is sure to occur there; an empty text falls through to the
// pool.
QString MarkupGenerator::markerFor(const QString& text, const QStringList& pool)
{
    const int kind = number(0, 9);
    if (kind == 0)
        return {};
    if (kind <= 5 && !text.isEmpty()) {
        const int from = number(0, int(text.size()) - 1);
        const int length = number(1, 4);
        return text.mid(from, length);
    }
    return pick(pool);
}

QString MarkupGenerator::pageText(int maxTokens)
{
    // Pairs such as "&nb" and "sp;" or "<b" and "r>" can join, or be kept apart by a line break
    // that cleaning removes later. The comment token has a ">" inside, at which a cut from "<" to
    // the next ">" stops early.
    static const QStringList pool = {
        u"&nbsp;"_s,
        u"&bull;"_s,
        u"&times;"_s,
        u"&quot;"_s,
        u"&mdash;"_s,
        u"&ndash;"_s,
        u"&laquo;"_s,
        u"&raquo;"_s,
        u"&lt;"_s,
        u"&gt;"_s,
        u"&#039;"_s,
        u"&amp;"_s,
        u"&#034;"_s,
        u"&"_s,
        u";"_s,
        u"&nb"_s,
        u"sp;"_s,
        u"lt;"_s,
        u"&l"_s,
        u"t;"_s,
        u"<br>"_s,
        u"<BR>"_s,
        u"<br/>"_s,
        u"<b"_s,
        u"r>"_s,
        u"br"_s,
        u"<"_s,
        u">"_s,
        u"<b>"_s,
        u"</b>"_s,
        u"<span class=\"x\">"_s,
        u"</span>"_s,
        u"<!-- a > b -->"_s,
        u"\r"_s,
        u"\n"_s,
        u"\r\n"_s,
        u" "_s,
        u"\""_s,
        u"'"_s,
        u"x"_s,
        u"word"_s,
        u"Закупка"_s,
        u"товаров"_s,
        u"ё"_s,
        u"№"_s,
        u"\u00a0"_s,
        u"<td>"_s,
        u"</td>"_s,
    };
    return tokens(pool, maxTokens);
}

const QStringList& MarkupGenerator::smallAlphabet()
{
    static const QStringList pool = {u"a"_s,    u"b"_s,     u"aa"_s, u"<"_s,  u">"_s, u"<tr>"_s, u"</tr>"_s,
                                     u"<td>"_s, u"</td>"_s, u"я"_s,  u"\""_s, u" "_s, u"\r\n"_s, u"<br>"_s};
    return pool;
}

QString MarkupGenerator::smallAlphabetText(int maxTokens)
{
    return tokens(smallAlphabet(), maxTokens);
}

QString MarkupGenerator::spanAttribute(const QString& name)
{
    // 1001 and 65535 lie just over the caps of 1000 columns and 65534 rows that the tests expect.
    // "99999999999" does not fit 32 bits, and "-2147483648" is the lowest value that does. "x", ""
    // and "2 " are not numbers to spanValue.
    static const QStringList values = {u"1"_s,    u"2"_s,     u"3"_s,           u"4"_s,          u"0"_s, u"-1"_s,
                                       u"-2"_s,   u"-7"_s,    u"+2"_s,          u"x"_s,          u""_s,  u"2 "_s,
                                       u"1001"_s, u"65535"_s, u"99999999999"_s, u"-2147483648"_s};
    const QString value = pick(values);
    const QString spelled = chance(20) ? name.toUpper() : name;
    switch (number(0, 9)) {
        case 0:
            return u" "_s + spelled + u"="_s + value;  // no quotes: the first character is lost
        case 1:
            return u" "_s + spelled + u"='"_s + value + u"'"_s;
        // The blank hides the name from a search for the name and "=" together, so the span counts
        // as 1.
        case 2:
            return u" "_s + spelled + u" = \""_s + value + u"\""_s;
        default:
            return u" "_s + spelled + u"=\""_s + value + u"\""_s;
    }
}

QString MarkupGenerator::cellTag()
{
    QString tag = chance(15) ? u"<TD"_s : u"<td"_s;
    if (chance(10))
        tag += u" class=\"c\""_s;
    if (chance(35))
        tag += spanAttribute(u"rowspan"_s);
    if (chance(35))
        tag += spanAttribute(u"colspan"_s);
    // The tail of "xcolspan=" also matches a search for "colspan=". As it is added last, it takes
    // effect only when no readable colspan stands before it.
    if (chance(5))
        tag += spanAttribute(u"xcolspan"_s);
    if (chance(3))
        return tag;  // never closed by '>'
    return tag + u">"_s;
}

QString MarkupGenerator::lineBreak()
{
    // "\n\r" makes two breaks, as only CR LF is joined into one; "" and " " leave the neighbours
    // on the same line.
    static const QStringList breaks = {u""_s, u"\r\n"_s, u"\n"_s, u"\r"_s, u" "_s, u"\r\n\r\n"_s, u"\n\r"_s};
    return pick(breaks);
}

QString MarkupGenerator::cellContent()
{
    static const QStringList pool = {
        u"А"_s,      u"Б"_s,     u"x"_s,    u"1.2.3"_s, u"100.00"_s,    u"Поставка"_s,
        u"&nbsp;"_s, u"<br>"_s,  u"\r\n"_s, u"\n"_s,    u"<b>"_s,       u"</b>"_s,
        u">"_s,      u"<"_s,     u"<td>"_s, u"</td>"_s, u"</TD>"_s,     u"<table><tr><td>n</td></tr></table>"_s,
        u"<tr>"_s,   u"</tr>"_s, u"\""_s,   u"№"_s,     u"<th>h</th>"_s};
    return tokens(pool, 4);
}

QString MarkupGenerator::table()
{
    QString text;
    const int before = number(0, 2);
    for (int i = 0; i < before; ++i)
        text += pageText(5) + lineBreak();
    // The word touches the table tag and so shares its line; the normaliser drops text on the
    // table's own lines.
    if (chance(20))
        text += u"lost"_s;
    text += chance(20) ? u"<TABLE border=1>"_s : u"<table class=\"t\">"_s;
    text += lineBreak();
    const int rows = number(0, 6);
    for (int r = 0; r < rows; ++r) {
        text += chance(15) ? u"<TR>"_s : (chance(10) ? u"<tr class=\"r\">"_s : u"<tr>"_s);
        text += lineBreak();
        const int cells = number(0, 6);
        for (int c = 0; c < cells; ++c) {
            if (chance(10)) {
                text += u"<th>"_s + cellContent() + u"</th>"_s;
            } else {
                text += cellTag() + cellContent();
                if (!chance(8))
                    text += chance(15) ? u"</TD>"_s : u"</td>"_s;
            }
            text += lineBreak();
        }
        if (!chance(8))
            text += chance(15) ? u"</TR>"_s : u"</tr>"_s;
        text += lineBreak();
    }
    if (!chance(5))
        text += chance(15) ? u"</TABLE>"_s : u"</table>"_s;
    if (chance(20))
        text += u"tail"_s;
    const int after = number(0, 2);
    for (int i = 0; i < after; ++i)
        text += lineBreak() + (chance(30) ? u"<table><tr><td>2</td></tr></table>"_s : pageText(5));
    if (chance(50))
        text += lineBreak();
    return text;
}

QString MarkupGenerator::tallTable()
{
    QString text = u"<table>\r\n"_s;
    const int rows = number(10, 100);
    const int wideRow = number(0, rows - 1);  // often past the first 64 rows
    for (int r = 0; r < rows; ++r) {
        text += u"<tr>"_s;
        const int cells = r == wideRow ? number(8, 14) : number(0, 8);
        for (int c = 0; c < cells; ++c) {
            text += u"<td"_s;
            if (chance(30))
                text += u" rowspan=\""_s + QString::number(number(0, 8)) + u"\""_s;
            if (chance(30))
                text += u" colspan=\""_s + QString::number(chance(10) ? number(-4, 0) : number(1, 4)) + u"\""_s;
            // The text is the row and the cell's index in it, such as "12.3", so a misplaced copy
            // shows where it came from.
            text += u">"_s + QString::number(r) + u"."_s + QString::number(c) + u"</td>"_s;
        }
        text += u"</tr>\r\n"_s;
    }
    return text + u"</table>"_s;
}

QString MarkupGenerator::tableSoup(int maxTokens)
{
    // Bare pieces such as "<td" and "</tr" take their ">" from a later token or never get one.
    static const QStringList pool = {
        u"<table>"_s,
        u"</table>"_s,
        u"<TABLE"_s,
        u"<tr>"_s,
        u"</tr>"_s,
        u"<TR>"_s,
        u"</tr"_s,
        u"<tr"_s,
        u"<td>"_s,
        u"</td>"_s,
        u"</td"_s,
        u"<td"_s,
        u"<TD>"_s,
        u"<td colspan=\"2\">"_s,
        u"<td rowspan=\"3\">"_s,
        u"<TD ROWSPAN=\"2\" COLSPAN=\"2\">"_s,
        u"<td colspan=\"-1\">"_s,
        u"<td colspan=\"0\">"_s,
        u"<td rowspan=\"0\">"_s,
        u"<th>"_s,
        u">"_s,
        u"<"_s,
        u"\r\n"_s,
        u"\r"_s,
        u"\n"_s,
        u"x"_s,
        u"я"_s,
        u" "_s,
        u"\""_s,
        u"="_s,
    };
    return tokens(pool, maxTokens);
}
