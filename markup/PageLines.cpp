#include "markup/PageLines.h"

#include "markup/TagScan.h"

#include <cstring>

namespace markup::pagelines {

namespace {

using scan::indexOfChar;
using scan::matchesAt;

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Where the line holding pos begins.
qsizetype lineStart(QStringView text, qsizetype pos)
{
    while (pos > 0 && !isBreak(text.at(pos - 1)))
        --pos;
    return pos;
}

// Where the line holding pos ends: its line break, or the end of the text.
qsizetype lineEnd(QStringView text, qsizetype pos)
{
    const qsizetype at = scan::indexOfBreak(text, pos);
    return at < 0 ? text.size() : at;
}

}  // namespace

TableLines locateTable(QStringView page)
{
    qsizetype open = -1;
    qsizetype close = indexOfChar(page, 0, u'<');
    for (; close >= 0; close = indexOfChar(page, close + 1, u'<')) {
        if (matchesAt(page, close, u"<table"))
            open = close;
        else if (matchesAt(page, close, u"</table>"))
            break;
    }
    if (close < 0)
        return {};
    const qsizetype lastEnd = lineEnd(page, close);
    // A "<table" behind the "</table>" on its line makes that line the first.
    for (qsizetype p = indexOfChar(page, close + 1, u'<'); p >= 0 && p < lastEnd; p = indexOfChar(page, p + 1, u'<')) {
        if (matchesAt(page, p, u"<table"))
            open = p;
    }
    if (open < 0)
        return {};
    return {lineStart(page, open), lastEnd};
}

CrLfLines::CrLfLines(QStringView lines, bool terminate) : m_lines(lines)
{
    for (qsizetype at = scan::indexOfBreak(lines, 0); at >= 0; at = scan::indexOfBreak(lines, at + 1)) {
        if (isCrLf(at))
            ++at;
        else
            ++m_loneBreaks;
    }
    m_end = terminate && !lines.isEmpty() && !isBreak(lines.back());
}

QChar* CrLfLines::write(QChar* out) const
{
    qsizetype from = 0;
    for (qsizetype at = scan::indexOfBreak(m_lines, 0); at >= 0; at = scan::indexOfBreak(m_lines, from)) {
        out = copy(out, from, at);
        *out++ = u'\r';
        *out++ = u'\n';
        from = isCrLf(at) ? at + 2 : at + 1;
    }
    out = copy(out, from, m_lines.size());
    if (m_end) {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    return out;
}

bool CrLfLines::isCrLf(qsizetype at) const
{
    return m_lines.at(at) == u'\r' && at + 1 < m_lines.size() && m_lines.at(at + 1) == u'\n';
}

QChar* CrLfLines::copy(QChar* out, qsizetype from, qsizetype to) const
{
    std::memcpy(static_cast<void*>(out), m_lines.data() + from, size_t(to - from) * sizeof(QChar));
    return out + (to - from);
}

}  // namespace markup::pagelines
