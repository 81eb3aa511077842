/*
 * Finds the lines of a page that hold its table, and rewrites line breaks as CR LF. Locating goes
 * in two stages: one forward scan yields tag positions, which are then widened to whole lines. The
 * break functions share a single test for a lone CR or LF, so the count taken when a CrLfLines is
 * built agrees with what its write() later produces. A caller asks size() for the room needed and
 * then lets write() fill it. The SSE2 loops only speed up the scans; the scalar loops behind them
 * finish the remainder and do all the work where SSE2 is absent.
 */
#include "markup/PageLines.h"

#include "markup/TagScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace markup::pagelines {

namespace {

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

// Both halves of a CR LF pair answer false. In "a\r\n\nb" only index 3 is lone: the LF there
// follows an LF, not a CR. A CR at the very end and an LF at index 0 have no partner and count as
// lone.
bool isLoneAt(const char16_t* s, qsizetype size, qsizetype j)
{
    if (s[j] == u'\r')
        return j + 1 >= size || s[j + 1] != u'\n';
    if (s[j] == u'\n')
        return j == 0 || s[j - 1] != u'\r';
    return false;
}

// Counts the line breaks that are not CR LF.
qsizetype countLoneBreaks(QStringView text)
{
    qsizetype lone = 0;
    for (qsizetype at = scan::indexOfBreak(text, 0); at >= 0; at = scan::indexOfBreak(text, at + 1)) {
        if (isLoneAt(text.utf16(), text.size(), at))
            ++lone;
    }
    return lone;
}

// The first "</table>" (case-blind) of the page, and the last "<table" before
// it, in one pass: candidates are the '<' with an 'e' five characters on or a
// '>' seven characters on, eight positions a step; only they are probed.
struct Markers {
    qsizetype open = -1;
    qsizetype close = -1;
};

Markers findTableMarkers(QStringView page)
{
    const char16_t* s = page.utf16();
    const qsizetype size = page.size();
    Markers found;
    // Must be called with rising positions: each "<table" overwrites the one before, so open holds
    // the last one when the first "</table>" ends the scan.
    const auto probe = [&](qsizetype p) {
        if (scan::matchesAt(page, p, u"<table"))
            found.open = p;
        else if (scan::matchesAt(page, p, u"</table>"))
            found.close = p;
        return found.close >= 0;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16(u'<');
    const __m128i e = _mm_set1_epi16(u'e');
    const __m128i upperE = _mm_set1_epi16(u'E');
    const __m128i gt = _mm_set1_epi16(u'>');
    // The load at i + 7 reads up to s[i + 14], hence the bound of 15. With 20 characters only i =
    // 0 runs here, and the scalar loop takes 8 to 19.
    for (; i + 15 <= size; i += 8) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i at5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 5));
        const __m128i at7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 7));
        const __m128i tail =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(at5, e), _mm_cmpeq_epi16(at5, upperE)), _mm_cmpeq_epi16(at7, gt));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(head, lt), tail)));
        while (mask != 0) {
            // The byte mask has two bits per character: a hit at character 3 sets bits 6 and 7,
            // and 6 >> 1 gives 3 again.
            if (probe(i + (__builtin_ctz(mask) >> 1)))
                return found;
            mask &= mask - 1;  // both bytes of the character
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if (s[i] == u'<' && probe(i))
            return found;
    }
    return found;
}

}  // namespace

TableLines locateTable(QStringView page)
{
    const Markers markers = findTableMarkers(page);
    if (markers.close < 0)
        return {};
    const qsizetype lastEnd = lineEnd(page, markers.close);
    // A "<table" behind the "</table>" on its line makes that line the first.
    qsizetype open = markers.open;
    // In "<table>\r\nx</table><table>" the scan leaves open at 0; this loop moves it to 18, so the
    // result is {9, 25}, the second line alone.
    for (qsizetype p = scan::findTag(page, markers.close + 1, u"<table"); p >= 0 && p < lastEnd;
         p = scan::findTag(page, p + 1, u"<table"))
        open = p;
    if (open < 0)
        return {};
    return {lineStart(page, open), lastEnd};
}

// Needs 0 <= from and to <= text.size(), as the scalar loops index without a check.
bool loneBreakIn(QStringView text, qsizetype from, qsizetype to)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    qsizetype j = from;
    // Position 0 is tested alone because the vector loop also loads the character before j.
    for (; j < to && j < 1; ++j) {
        if (isLoneAt(s, size, j))
            return true;
    }
#if defined(__SSE2__)
    // Positions j .. j + 7, each with the characters before and after it.
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    __m128i lone = _mm_setzero_si128();
    // The load at j + 1 reads up to s[j + 8], so nine characters must remain in the text, even
    // where to would allow the step.
    for (; j + 8 <= to && j + 9 <= size; j += 8) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi16(after, lf), _mm_cmpeq_epi16(here, cr));
        const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi16(before, cr), _mm_cmpeq_epi16(here, lf));
        lone = _mm_or_si128(lone, _mm_or_si128(loneCr, loneLf));
    }
    if (_mm_movemask_epi8(lone) != 0)
        return true;
#endif
    for (; j < to; ++j) {
        if (isLoneAt(s, size, j))
            return true;
    }
    return false;
}

// Keeps only a view, so the text must outlive this object. For "a\nb" with terminate, size() is 3
// + 1 + 2 = 6, matching the output a, CR, LF, b, CR, LF.
CrLfLines::CrLfLines(QStringView lines, bool terminate)
    : m_lines(lines),
      m_loneBreaks(countLoneBreaks(lines)),
      m_end(terminate && !lines.isEmpty() && !isBreak(lines.back()))
{
}

// The buffer at out must have room for size() characters and must not overlap the source, since
// the stretches between breaks are copied with memcpy.
QChar* CrLfLines::write(QChar* out) const
{
    qsizetype from = 0;
    for (qsizetype at = scan::indexOfBreak(m_lines, 0); at >= 0; at = scan::indexOfBreak(m_lines, from)) {
        out = copy(out, from, at);
        *out++ = u'\r';
        *out++ = u'\n';
        // Stepping over both characters of a pair keeps its LF from being found next and written
        // as a second break.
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
