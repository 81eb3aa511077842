/*
 * Searches, cuts and cleans markup text, and rewrites a table as a plain grid in which a merged
 * cell is repeated in the places it covers. Positions are 1-based and 0 means not found; the
 * searches rest on sameAt and most cuts on SubText, which both keep to the bounds of the text.
 * NormaliseTable goes from lines to rows to a width, and only then fills and emits the grid. A
 * text without a usable table, or with one over a limit, comes back as it was. The functions share
 * no changing state.
 */
#include "LiteralReference.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace literal {

namespace {

QChar charAt(const QString& text, qsizetype pos)  // 1-based
{
    return text.at(pos - 1);
}

// An empty marker would match at each position up to one past the end, so FirstPos, PosFrom and
// ReplaceAll turn it away before they call this.
bool sameAt(const QString& text, qsizetype pos, const QString& marker)  // 1-based, char by char
{
    if (pos < 1 || pos + marker.size() - 1 > text.size())
        return false;
    for (qsizetype i = 0; i < marker.size(); ++i) {
        if (charAt(text, pos + i) != marker.at(i))
            return false;
    }
    return true;
}

// Lowers only A to Z and keeps the length, so a position found in the copy is also valid in the
// original. Cyrillic capitals stay as they are.
QString lowerCopy(const QString& text)
{
    QString lower;
    for (const QChar c : text)
        lower += (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    return lower;
}

bool containsLower(const QString& text, const QString& marker)
{
    return FirstPos(marker, lowerCopy(text)) > 0;
}

qsizetype posLowerFrom(const QString& marker, const QString& text, qsizetype from)
{
    return PosFrom(marker, lowerCopy(text), from);
}

bool lowerAt(const QString& text, qsizetype pos, const QString& marker)
{
    return lowerCopy(SubText(text, pos, marker.size())) == marker;
}

// Step 2 of the normaliser: lines at CR LF, lone CR, lone LF; a break at the
// very end adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            lines.append(line);
            line.clear();
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            lines.append(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// A value that fails the pattern counts as 1, and so does a number outside 32 bits: "", "x", "2 "
// and "99999999999" give 1, while "+2" gives 2. Zero and negative values pass through, and
// NormaliseTable has to cope with them.
qint64 spanValue(const QString& value)
{
    static const QRegularExpression number(u"^[+-]?[0-9]+$"_s);
    if (!number.match(value).hasMatch())
        return 1;
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return 1;
    return v;
}

// The cap works on the upper side only. The width pass and the fill pass both read the span here,
// so they agree on it.
qint64 colspanOf(const QString& tag)
{
    return std::min<qint64>(spanValue(AttributeValue(tag, u"colspan"_s)), markup::kMaxColspan);
}

qint64 rowspanOf(const QString& tag)
{
    return std::min<qint64>(spanValue(AttributeValue(tag, u"rowspan"_s)), markup::kMaxRowspan);
}

}  // namespace

qsizetype FirstPos(const QString& marker, const QString& text)
{
    if (marker.isEmpty())
        return 0;
    for (qsizetype i = 1; i + marker.size() - 1 <= text.size(); ++i) {
        if (sameAt(text, i, marker))
            return i;
    }
    return 0;
}

// A start below 1 finds nothing, and one past the end never enters the loop, so callers may pass
// the position after a match without checking it.
qsizetype PosFrom(const QString& marker, const QString& text, qsizetype from)
{
    if (marker.isEmpty() || from < 1)
        return 0;
    for (qsizetype i = from; i + marker.size() - 1 <= text.size(); ++i) {
        if (sameAt(text, i, marker))
            return i;
    }
    return 0;
}

// Copies left to right and jumps past each match, so a replacement is not searched again: "aa" to
// "a" turns "aaa" into "aa", not "a".
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty())
        return text;
    QString result;
    qsizetype i = 1;
    while (i <= text.size()) {
        if (sameAt(text, i, search)) {
            result += replacement;
            i += search.size();
        } else {
            result += charAt(text, i);
            ++i;
        }
    }
    return result;
}

QString SubText(const QString& text, qsizetype pos, qsizetype count)
{
    QString result;
    if (count <= 0)
        return result;
    // The count is not shortened when the start is raised: position 0 with count 2 gives the first
    // two characters.
    if (pos < 1)
        pos = 1;
    for (qsizetype i = pos; i - pos < count && i <= text.size(); ++i)
        result += charAt(text, i);
    return result;
}

QString TrimControls(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && t.front().unicode() <= 32)
        t.remove(0, 1);
    while (!t.isEmpty() && t.back().unicode() <= 32)
        t.chop(1);
    return t;
}

QString ExtractBetween(const QString& text, const QString& startMarker, const QString& secondMarker,
                       const QString& endMarker)
{
    const qsizetype start = FirstPos(startMarker, text);
    if (start == 0)
        return {};
    qsizetype valueBegin = start + startMarker.size();
    if (!secondMarker.isEmpty()) {
        const qsizetype second = PosFrom(secondMarker, text, valueBegin);
        if (second == 0)
            return {};
        valueBegin = second + secondMarker.size();
    }
    const qsizetype end = PosFrom(endMarker, text, valueBegin);
    if (end > 0)
        return SubText(text, valueBegin, end - valueBegin);
    // An empty end marker also makes PosFrom return 0, so it is told apart here: it asks for the
    // rest of the text, whereas a marker that is merely absent gives an empty result.
    if (endMarker.isEmpty())
        return SubText(text, valueBegin, text.size() - valueBegin + 1);
    return {};
}

QString CleanMarkupText(const QString& text)
{
    // The order matters. "&lt;" and "&gt;" are decoded before tags are cut, so "&lt;b&gt;"
    // vanishes as a tag, and before the "<br>" step, so "a&lt;br&gt;b" becomes "a b". Line breaks
    // go last, so a "<br>" split by one is cut as a tag and leaves no space.
    const QString steps[][2] = {
        {u"&nbsp;"_s, u" "_s},  {u"&bull;"_s, u"-"_s},  {u"&times;"_s, u"x"_s},  {u"&quot;"_s, u"\""_s},
        {u"&mdash;"_s, u"-"_s}, {u"&ndash;"_s, u"-"_s}, {u"&laquo;"_s, u"\""_s}, {u"&raquo;"_s, u"\""_s},
        {u"&lt;"_s, u"<"_s},    {u"&gt;"_s, u">"_s},    {u"&#039;"_s, u"'"_s},   {u"<br>"_s, u" "_s},
        {u"\r"_s, QString()},   {u"\n"_s, QString()},
    };
    QString t = text;
    for (const auto& step : steps)
        t = ReplaceAll(t, step[0], step[1]);
    // Each pass takes away at least the "<", so the loop ends. Without a ">" the rest of the text
    // goes with it.
    while (FirstPos(u"<"_s, t) > 0) {
        const qsizetype open = FirstPos(u"<"_s, t);
        const qsizetype close = PosFrom(u">"_s, t, open);
        if (close > 0)
            t.remove(open - 1, close - open + 1);
        else
            t.truncate(open - 1);
    }
    return t;
}

QString QuotesToApostrophes(const QString& text)
{
    return ReplaceAll(text, u"\""_s, u"'"_s);
}

qsizetype PosInPrefix(const QString& marker, const QString& text, qsizetype n)
{
    const QString prefix = n <= 0 ? QString() : SubText(text, 1, n);
    qsizetype last = 0;
    qsizetype at = FirstPos(marker, prefix);
    while (at > 0) {
        last = at;
        // Moving on by one character, not past the match, finds overlapping matches: "aa" in the
        // first 3 characters of "aaaa" is last seen at 2.
        at = PosFrom(marker, prefix, at + 1);
    }
    return last;
}

// Adds to the list without clearing it. The piece after the last delimiter is added even when
// empty, so "a;" split at ";" gives "a" and "", and an empty delimiter gives the whole text as one
// piece.
void SplitByDelimiter(const QString& text, const QString& delimiter, QStringList& list)
{
    QString rest = text;
    for (;;) {
        const qsizetype at = FirstPos(delimiter, rest);
        if (at == 0) {
            list.append(rest);
            return;
        }
        list.append(SubText(rest, 1, at - 1));
        rest.remove(0, at - 1 + delimiter.size());
    }
}

// For <td colspan="2"> the name is found at 5, so the value starts at 5 + 7 + 2 = 14 and ends
// before the quote at 15. The character after "=" is skipped unseen, so an unquoted value loses
// its first character.
QString AttributeValue(const QString& tag, const QString& name)
{
    const qsizetype at = FirstPos(lowerCopy(name) + u"="_s, lowerCopy(tag));
    if (at == 0)
        return {};
    const qsizetype begin = at + name.size() + 2;  // past '=' and the opening quote
    const qsizetype quote = PosFrom(u"\""_s, tag, begin);
    if (quote > 0)
        return SubText(tag, begin, quote - begin);
    return SubText(tag, begin, tag.size() - begin + 1);
}

QString CellContent(const QString& row, qsizetype start)
{
    if (start < 1)
        start = 1;
    int depth = 0;
    for (qsizetype i = start; i <= row.size(); ++i) {
        if (charAt(row, i) != u'<')
            continue;
        if (lowerAt(row, i, u"</td"_s)) {
            if (depth == 0)
                return SubText(row, start, i - start);
            --depth;
        } else if (lowerAt(row, i, u"<td"_s)) {
            ++depth;
        }
    }
    return SubText(row, start, row.size() - start + 1);
}

// Each "<td" counts, nested ones too, but capitals do not. An n below 1 is never reached by the
// count and gives an empty string.
QString RowCell(const QString& row, int n)
{
    QString copy = row;
    int count = 0;
    while (FirstPos(u"<td"_s, copy) > 0) {
        ++count;
        copy.remove(0, FirstPos(u"<td"_s, copy) + 1);  // through the "t": the copy begins with "d"
        if (count == n)
            return ExtractBetween(copy, u">"_s, QString(), u"</td>"_s);
    }
    return {};
}

QStringList TableRows(const QString& markup)
{
    QStringList rows;
    QString copy = markup;
    while (FirstPos(u"<tr>"_s, copy) > 0) {
        const qsizetype s = FirstPos(u"<tr>"_s, copy);
        const qsizetype e = PosFrom(u"</tr>"_s, copy, s);
        if (e == 0) {
            rows.append(SubText(copy, s, copy.size() - s + 1));
            break;
        }
        rows.append(SubText(copy, s, e - s));
        copy.remove(0, e - 1);
    }
    return rows;
}

QString NormaliseTable(const QString& text, const markup::TableLimits& limits)
{
    // 2-3: the lines, and the table's first and last line.
    const QStringList lines = splitLines(text);
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A later opening line replaces an earlier one until the first closing line ends the
        // search, so first cannot lie after last.
        if (containsLower(lines[i], u"<table"_s))
            first = i;
        if (containsLower(lines[i], u"</table>"_s)) {
            last = i;
            break;
        }
    }
    if (last < 0 || first < 0)
        return text;

    // 4: the table text.
    QString table;
    for (qsizetype i = first; i <= last; ++i)
        table += lines[i] + u"\r\n"_s;

    // 5: the rows. An opening tag without '>' runs the row to the end, like a
    // row without "</tr".
    QStringList rows;
    qsizetype pos = 1;
    while (pos <= table.size()) {
        if (!lowerAt(table, pos, u"<tr"_s)) {
            ++pos;
            continue;
        }
        const qsizetype tagEnd = PosFrom(u">"_s, table, pos);
        const qsizetype close = tagEnd == 0 ? 0 : posLowerFrom(u"</tr"_s, table, tagEnd + 1);
        if (close == 0) {
            rows.append(SubText(table, pos, table.size() - pos + 1));
            break;
        }
        rows.append(SubText(table, pos, close + 4 - pos + 1));
        pos = close + 4;
    }
    if (rows.isEmpty())
        return text;

    // 6: the width.
    qint64 width = 0;
    // Spans reaching down from earlier rows are not added, so cells they push past the width are
    // dropped later. Nested "<td" tags do count here, though the fill below may skip them.
    for (const QString& row : rows) {
        qint64 sum = 0;
        qsizetype p = 1;
        while (p <= row.size()) {
            if (!lowerAt(row, p, u"<td"_s)) {
                ++p;
                continue;
            }
            const qsizetype gt = PosFrom(u">"_s, row, p);
            const qsizetype tagLast = gt > 0 ? gt : row.size();
            sum += colspanOf(SubText(row, p, tagLast - p + 1));
            p = tagLast + 1;
        }
        width = std::max(width, sum);
    }
    const qint64 rowCount = rows.size();
    // Checked before the grid is allocated, so an oversized table costs no memory for it.
    if (rowCount * width > limits.maxPlaces)
        return text;

    // 7-8: the grid.
    const size_t gridRows = size_t(rowCount);
    const size_t gridWidth = size_t(width);
    std::vector<std::vector<QString>> grid(gridRows, std::vector<QString>(gridWidth));
    std::vector<std::vector<bool>> covered(gridRows, std::vector<bool>(gridWidth, false));
    qint64 fills = 0;
    for (qint64 r = 0; r < rowCount; ++r) {
        const QString& row = rows[r];
        qint64 c = 0;
        qsizetype p = 1;
        while (p <= row.size()) {
            if (!lowerAt(row, p, u"<td"_s)) {
                ++p;
                continue;
            }
            const qsizetype gt = PosFrom(u">"_s, row, p);
            const qsizetype contentBegin = gt > 0 ? gt + 1 : row.size() + 1;
            const QString tag = SubText(row, p, contentBegin - p);
            while (c < width && covered[size_t(r)][size_t(c)])
                ++c;
            if (c >= width)
                break;
            const QString content = CellContent(row, contentBegin);
            const qint64 rowspan = rowspanOf(tag);
            const qint64 colspan = colspanOf(tag);
            if (rowspan >= 1 && colspan >= 1) {
                // Counts columns once per cell, whatever the rowspan. A negative colspan can send
                // the column back, so one row may fill more columns than the width.
                fills += std::min(colspan, width - c);
                if (fills > limits.maxColumnFills)
                    return text;
            }
            for (qint64 k = 0; k < rowspan && r + k < rowCount; ++k) {
                for (qint64 j = 0; j < colspan && c + j < width; ++j) {
                    grid[size_t(r + k)][size_t(c + j)] = content;
                    // The cell's own row needs no mark, since the column moves past the cell; only
                    // later rows must step round it.
                    if (k > 0)
                        covered[size_t(r + k)][size_t(c + j)] = true;
                }
            }
            c = std::max<qint64>(0, c + colspan);  // a negative colspan stops at the first column
            // Resumes at the first "</td>", not at the close CellContent matched. Without one it
            // goes on three characters into the content, so in "a<td>b" the walk lands on the "d"
            // and misses that tag.
            const qsizetype close = posLowerFrom(u"</td>"_s, row, contentBegin);
            p = close > 0 ? close + 4 : contentBegin + 3;
        }
    }

    // 9: the emitted grid.
    QString emitted = u"<table border=\"1\">\r\n"_s;
    for (const auto& gridRow : grid) {
        emitted += u"<tr>\r\n"_s;
        for (const QString& place : gridRow)
            emitted += u"<td>"_s + place + u"</td>\r\n"_s;
        emitted += u"</tr>\r\n"_s;
    }
    emitted += u"</table>"_s;
    if (emitted.size() > limits.maxGridChars)
        return text;

    // 10: the result.
    QString result;
    for (qsizetype i = 0; i < first; ++i)
        result += lines[i] + u"\r\n"_s;
    result += emitted;
    for (qsizetype i = last + 1; i < lines.size(); ++i)
        result += lines[i] + u"\r\n"_s;
    return result;
}

}  // namespace literal
