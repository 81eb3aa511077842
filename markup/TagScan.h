#pragma once

#include <QString>
#include <QStringView>

// Case-blind probes for the table markup. Only the ASCII letters A-Z are folded,
// so positions in the page stay as they are and no lowered copy is made; the
// markers probed for ("<table", "<tr", "<td", "colspan" ...) hold no letter that
// any other character folds to, so this matches what a full lower-casing would.
namespace markup::scan {

inline char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether lowerMarker (written in lower case) stands at pos of text, whatever
// the case of the text's letters. False when it would run past the end.
bool matchesAt(QStringView text, qsizetype pos, QStringView lowerMarker);

// First position at or after from where lowerMarker stands (case-blind), or -1.
// The marker's first character must not be a letter ('<' for all tag markers).
qsizetype findTag(QStringView text, qsizetype from, QStringView lowerMarker);

// First position at or after from where lowerMarker stands (case-blind), for any marker.
qsizetype findCaseless(QStringView text, qsizetype from, QStringView lowerMarker);

// The value of attribute lowerName in tag text: behind the first "name=" (case-blind)
// skip one character (the opening quote) and run to the next '"' or the tag's end.
// Empty when the attribute is absent.
QStringView attributeIn(QStringView tag, QStringView lowerName);

// A span attribute's value read as a signed 32-bit whole number: an optional sign
// and decimal digits, nothing else. Anything else (empty, blanks, a fraction, out
// of range) counts as 1.
qint64 spanNumber(QStringView value);

}  // namespace markup::scan
