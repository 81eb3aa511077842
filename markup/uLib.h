#pragma once

#include <QString>
#include <QStringList>

// Text helpers that cut values out of fetched pages. Texts are UTF-16; lengths
// are in 16-bit characters; positions are 1-based and 0 means "not found".
// Every comparison is exact and case-sensitive. None of them fails.
namespace markup {

// The text primitives beneath the helpers below. ExtractBetween is built on
// firstPos, posFrom and subText; nothing in the product calls replaceAll any
// more. All four stay exported so that the tests of their edge behaviour, and
// the differential check against the literal algorithm, can reach them.

// First occurrence of marker in text; 0 when absent or when marker is empty.
qsizetype firstPos(const QString& marker, const QString& text);

// First occurrence that begins at or after position from; 0 when from < 1,
// when fewer than marker.size() characters remain from there, or when marker is empty.
qsizetype posFrom(const QString& marker, const QString& text, qsizetype from);

// Replaces every non-overlapping occurrence, scanning left to right; inserted
// text is never scanned again. An empty search text leaves the text unchanged.
QString replaceAll(const QString& text, const QString& search, const QString& replacement);

// count characters from position pos; pos < 1 counts as 1; count <= 0 gives "".
QString subText(const QString& text, qsizetype pos, qsizetype count);

// Removes every leading and trailing character whose code is 32 or below (a
// no-break space stays).
QString trimControls(const QString& text);

// The text between the first startMarker and the next endMarker; with a
// secondMarker, the value begins behind the first secondMarker that follows the
// start marker. Empty end marker: the rest of the text. Empty when a marker is missing.
QString ExtractBetween(const QString& text, const QString& startMarker, const QString& secondMarker,
                       const QString& endMarker);

// Replaces the listed entities, "<br>" by a blank, deletes CR and LF, and
// removes tags. Not trimmed.
QString CleanMarkupText(const QString& text);

// Every '"' becomes '\''.
QString QuotesToApostrophes(const QString& text);

// Position of the last occurrence of marker lying wholly within the first n
// characters of text (overlapping occurrences count); 0 when none.
qsizetype PosInPrefix(const QString& marker, const QString& text, qsizetype n);

// Appends the pieces of text between delimiters to list (not cleared first);
// always appends at least one piece.
void SplitByDelimiter(const QString& text, const QString& delimiter, QStringList& list);

}  // namespace markup
