#pragma once

#include <QString>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Case-blind probes for the table markup. Only the ASCII letters A-Z are folded,
// so positions in the page stay as they are and no lowered copy is made; the
// markers probed for ("<table", "<tr", "<td", "colspan" ...) hold no letter that
// any other character folds to, so this matches what a full lower-casing would.
namespace markup::scan {

inline char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// First position at or after from where character c stands in text, or -1.
// Inlined, eight characters a step: markup has a '<' every few characters,
// where a library call per search costs more than the search itself.
inline qsizetype indexOfChar(QStringView text, qsizetype from, char16_t c)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from < 0 ? 0 : from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < size; ++i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

// First position at or after from of a line break character (CR or LF), or -1.
inline qsizetype indexOfBreak(QStringView text, qsizetype from)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from < 0 ? 0 : from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, cr), _mm_cmpeq_epi16(chunk, lf)));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < size; ++i) {
        if (s[i] == u'\r' || s[i] == u'\n')
            return i;
    }
    return -1;
}

// Whether lowerMarker (written in lower case) stands at pos of text, whatever
// the case of the text's letters. False when it would run past the end.
inline bool matchesAt(QStringView text, qsizetype pos, QStringView lowerMarker)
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

// Whether marker stands exactly at pos of text. False when it would run past the end.
inline bool exactAt(QStringView text, qsizetype pos, QStringView marker)
{
    if (pos < 0 || text.size() - pos < marker.size())
        return false;
    const char16_t* t = text.utf16() + pos;
    const char16_t* m = marker.utf16();
    for (qsizetype i = 0; i < marker.size(); ++i) {
        if (t[i] != m[i])
            return false;
    }
    return true;
}

// First position at or after from where marker stands, or -1: exactly, or
// with caseBlind whatever the case of the text's ASCII letters (the marker is
// then written in lower case, and its first character is no letter).
//
// Candidates are filtered eight positions a step on the marker's first and
// last characters together ("<td" rejects the '<' of "</td>" and of "<br>"
// at once), and checked in full only where both stand.
template <bool caseBlind>
qsizetype findMarker(QStringView text, qsizetype from, QStringView marker)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    const qsizetype lastOffset = marker.size() - 1;
    const char16_t first = marker.utf16()[0];
    const char16_t last = marker.utf16()[lastOffset];
    const char16_t lastUpper = caseBlind && last >= u'a' && last <= u'z' ? char16_t(last - (u'a' - u'A')) : last;
    const auto matches = [&](qsizetype p) { return caseBlind ? matchesAt(text, p, marker) : exactAt(text, p, marker); };
    qsizetype i = from < 0 ? 0 : from;
#if defined(__SSE2__)
    const __m128i firstNeedle = _mm_set1_epi16(static_cast<short>(first));
    const __m128i lastNeedle = _mm_set1_epi16(static_cast<short>(last));
    const __m128i lastUpperNeedle = _mm_set1_epi16(static_cast<short>(lastUpper));
    for (; i + lastOffset + 8 <= size; i += 8) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + lastOffset));
        const __m128i tailHit = _mm_or_si128(_mm_cmpeq_epi16(tail, lastNeedle), _mm_cmpeq_epi16(tail, lastUpperNeedle));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(head, firstNeedle), tailHit)));
        while (mask != 0) {
            const qsizetype p = i + (__builtin_ctz(mask) >> 1);
            if (matches(p))
                return p;
            mask &= mask - 1;  // both bytes of the character
            mask &= mask - 1;
        }
    }
#endif
    for (; i + lastOffset < size; ++i) {
        if (s[i] == first && matches(i))
            return i;
    }
    return -1;
}

// First position at or after from where marker stands exactly, or -1.
inline qsizetype findExact(QStringView text, qsizetype from, QStringView marker)
{
    return findMarker<false>(text, from, marker);
}

// First position at or after from where lowerMarker stands (case-blind), or -1.
// The marker's first character must not be a letter ('<' for all tag markers).
inline qsizetype findTag(QStringView text, qsizetype from, QStringView lowerMarker)
{
    return findMarker<true>(text, from, lowerMarker);
}

// The value of attribute lowerName in tag text: behind the first "name=" (case-blind)
// skip one character (the opening quote) and run to the next '"' or the tag's end.
// Empty when the attribute is absent.
QStringView attributeIn(QStringView tag, QStringView lowerName);

// A span attribute's value read as a signed 32-bit whole number: an optional sign
// and decimal digits, nothing else. Anything else (empty, blanks, a fraction, out
// of range) counts as 1.
qint64 spanNumber(QStringView value);

}  // namespace markup::scan
