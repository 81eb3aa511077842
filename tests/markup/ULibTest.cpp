// The markup text helpers on the cases that matter, worked out by hand.
#include "markup/uLib.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace markup;

namespace {

// One row of the ExtractBetween table: a text, the three markers in argument order and the piece
// that must come back. An empty second leaves that step out, an empty end takes the rest of the
// text, and an empty start finds nothing. An expected {} is a null QString, which Qt compares
// equal to an empty one, so these rows do not tell the two apart.
struct ExtractCase {
    const char* name;
    QString text;
    QString start;
    QString second;
    QString end;
    QString expected;
};

class ExtractBetweenTest : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractBetweenTest, Cuts)
{
    const ExtractCase& c = GetParam();
    EXPECT_EQ(ExtractBetween(c.text, c.start, c.second, c.end), c.expected);
}

// The opening cell tag stands in this row both before and behind the label. The second marker is
// looked for behind Цена only, so it meets the tag of the value cell and the cut gives 100,00, not
// the label.
const QString kLabelRow = u"<tr><td>Цена</td><td>100,00</td></tr>"_s;

// The leftmost start decides: when no end follows it, the result is empty and no later start is
// tried. The end has to lie behind the start, so [E][S]x gives nothing although both markers are
// there. The lambda turns each name into a part of the test's name, so names must be unique and
// hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBetweenTest,
    testing::Values(
        ExtractCase{"MarkerXMarker", u"..[S]x[E].."_s, u"[S]"_s, {}, u"[E]"_s, u"x"_s},
        ExtractCase{"EndMissingBehindStart", u"[E][S]x"_s, u"[S]"_s, {}, u"[E]"_s, {}},
        ExtractCase{"EmptyEndRunsToEnd", u"a[S]rest of it"_s, u"[S]"_s, {}, {}, u"rest of it"_s},
        ExtractCase{"SecondMarkerStepsToValueCell", kLabelRow, u"Цена"_s, u"<td>"_s, u"</td>"_s, u"100,00"_s},
        ExtractCase{"SecondMarkerOnlyBeforeStart", u"<td>Цена</td>"_s, u"Цена"_s, u"<td>"_s, u"</td>"_s, {}},
        ExtractCase{"EndRightBehindStart", u"ab[S][E]cd"_s, u"[S]"_s, {}, u"[E]"_s, {}},
        ExtractCase{"EmptyStartMarker", u"a<td>b</td>"_s, {}, u"<td>"_s, u"</td>"_s, {}},
        ExtractCase{"OnlyLeftmostStartCounts", u"<i>no end<i>yes</i>"_s, u"<i>"_s, {}, u"</i>"_s, u"no end<i>yes"_s},
        ExtractCase{"LeftmostStartWithoutEndGivesEmpty", u"[S]a[S]b"_s, u"[S]"_s, {}, u"[E]"_s, {}},
        ExtractCase{"StartAtVeryEnd", u"abc[S]"_s, u"[S]"_s, {}, {}, {}},
        ExtractCase{"StartMissing", u"abc"_s, u"[S]"_s, {}, {}, {}},
        ExtractCase{"EndMayOverlapSecond", u"S<b>>x"_s, u"S"_s, u"<b>"_s, u">"_s, {}},
        ExtractCase{"CaseCounts", u"<TD>a</TD>"_s, u"<td>"_s, {}, u"</td>"_s, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CleanCase {
    const char* name;
    QString text;
    QString expected;
};

class CleanMarkupTextTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanMarkupTextTest, Cleans)
{
    EXPECT_EQ(CleanMarkupText(GetParam().text), GetParam().expected);
}

// These rows fix the order of the steps. Entities are decoded first, so an encoded less-than sign
// opens a tag and, with no closing sign behind it, takes the rest of the text along. The plain
// lower-case br tag becomes a blank next, while its other spellings go like any tag. Line breaks
// are deleted after both: a br tag or an entity split by one is not recognised, and the entity is
// left joined up as plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanMarkupTextTest,
    testing::Values(CleanCase{"BlankAndGuillemets", u"A&nbsp;&laquo;B&raquo;"_s, u"A \"B\""_s},
                    CleanCase{"EncodedLessThanCutsTheRest", u"one &lt; two"_s, u"one "_s},
                    CleanCase{"EncodedTagLosesItsWord", u"one &lt;word&gt; two"_s, u"one  two"_s},
                    CleanCase{"BrBecomesBlank", u"a<br>b"_s, u"a b"_s},
                    CleanCase{"SlashedBrLeavesNothing", u"a<br/>b"_s, u"ab"_s},
                    CleanCase{"CapitalBrLeavesNothing", u"a<BR>b"_s, u"ab"_s},
                    CleanCase{"LineBreaksDeleted", u"first\r\nsecond\rthird\nfourth"_s, u"firstsecondthirdfourth"_s},
                    CleanCase{"NotTrimmedAmpKept", u" <b>word</b> &amp;"_s, u" word &amp;"_s},
                    CleanCase{"BlanksAtBothEndsStay", u" <b>word</b> "_s, u" word "_s},
                    CleanCase{"CommentCutAtFirstGreaterThan", u"x<!-- a > b -->y"_s, u"x b -->y"_s},
                    CleanCase{"EveryListedEntity", u"&bull;&times;&quot;&mdash;&ndash;&#039;&gt;"_s, u"-x\"--'>"_s},
                    CleanCase{"UnlistedReferencesPass", u"&#034;&apos;&hellip;"_s, u"&#034;&apos;&hellip;"_s},
                    CleanCase{"EncodedBrBecomesBlank", u"a&lt;br&gt;b"_s, u"a b"_s},
                    CleanCase{"BrSplitByLineBreakIsATag", u"a<b\r\nr>b"_s, u"ab"_s},
                    CleanCase{"EntitySplitByLineBreakStays", u"&nb\nsp;"_s, u"&nbsp;"_s},
                    CleanCase{"UnclosedTagCutsToEnd", u"keep<b unclosed"_s, u"keep"_s},
                    CleanCase{"LoneGreaterThanStays", u"a > b"_s, u"a > b"_s},
                    CleanCase{"CyrillicUntouched", u"<td>Поставка&nbsp;бумаги</td>"_s, u"Поставка бумаги"_s},
                    CleanCase{"Empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuotesToApostrophes, ReplacesEveryDoubleQuoteOnly)
{
    // Each quote is replaced on its own, so an empty quoted pair gives two apostrophes and the
    // length of the text stays the same; apostrophes already there pass through.
    EXPECT_EQ(QuotesToApostrophes(u"ООО \"Ромашка\" 'x' \"\""_s), u"ООО 'Ромашка' 'x' ''"_s);
    EXPECT_EQ(QuotesToApostrophes(u"no quotes"_s), u"no quotes"_s);
}

// PosInPrefix gives the last 1-based position at which marker lies wholly within the first n
// characters of text, and 0 when there is none.
struct PrefixCase {
    const char* name;
    QString marker;
    QString text;
    // Signed, and not bound to the text: zero or less finds nothing, and a value beyond the end
    // means the whole text.
    qsizetype n;
    qsizetype expected;
};

class PosInPrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(PosInPrefixTest, FindsLastWhollyInside)
{
    const PrefixCase& c = GetParam();
    EXPECT_EQ(PosInPrefix(c.marker, c.text, c.n), c.expected);
}

// "<tr>" at positions 5 and 40.
const QString kTwoRows = u"abcd<tr>"_s + QString(31, u'.') + u"<tr>tail"_s;

// The second marker covers positions 40 to 43, so n = 42 still gives 5 and n = 43 is the first to
// give 40; the first covers 5 to 8, so n = 7 gives 0. Matches may overlap: "aa" fits in "aaaa" at
// 1, 2 and 3, and the last one counts.
INSTANTIATE_TEST_SUITE_P(Cases, PosInPrefixTest,
                         testing::Values(PrefixCase{"SecondNotReached", u"<tr>"_s, kTwoRows, 39, 5},
                                         PrefixCase{"SecondNotWhollyInside", u"<tr>"_s, kTwoRows, 42, 5},
                                         PrefixCase{"SecondJustFits", u"<tr>"_s, kTwoRows, 43, 40},
                                         PrefixCase{"NBeyondText", u"<tr>"_s, kTwoRows, 1000, 40},
                                         PrefixCase{"FirstNotWhollyInside", u"<tr>"_s, kTwoRows, 7, 0},
                                         PrefixCase{"OverlappingCount", u"aa"_s, u"aaaa"_s, 4, 3},
                                         PrefixCase{"ZeroN", u"a"_s, u"aaaa"_s, 0, 0},
                                         PrefixCase{"NegativeN", u"a"_s, u"aaaa"_s, -3, 0},
                                         PrefixCase{"EmptyMarker", QString(), u"aaaa"_s, 4, 0},
                                         PrefixCase{"Absent", u"<tr>"_s, u"<td>"_s, 4, 0},
                                         PrefixCase{"CharacterJustPastPrefixIgnored", u"<"_s, u"ab<cd<"_s, 5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    QString text;
    QString delimiter;
    QStringList expected;
};

class SplitByDelimiterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitByDelimiterTest, AppendsPiecesBehindWhatTheListHolds)
{
    const SplitCase& c = GetParam();
    // The list starts with an entry of its own, so a split that cleared or overwrote the caller's
    // list would fail in every row.
    QStringList list = {u"kept"_s};
    SplitByDelimiter(c.text, c.delimiter, list);
    EXPECT_EQ(list, QStringList{u"kept"_s} + c.expected);
}

// A text with k matches gives k + 1 pieces, empty ones included, so an empty text is one empty
// piece and not an empty list. Matches are taken from the left without overlap: "aaa" cut at "aa"
// gives an empty piece and "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitByDelimiterTest,
    testing::Values(SplitCase{"TrailingDelimiterGivesEmptyLast",
                              u"01.02<br>Бумага<br>"_s,
                              u"<br>"_s,
                              {u"01.02"_s, u"Бумага"_s, QString()}},
                    SplitCase{"EmptyTextOnePiece", QString(), u"<br>"_s, {QString()}},
                    SplitCase{"EmptyDelimiterWholeText", u"a<br>b"_s, QString(), {u"a<br>b"_s}},
                    SplitCase{"AdjacentDelimiters", u"<br><br>a"_s, u"<br>"_s, {QString(), QString(), u"a"_s}},
                    SplitCase{"NoDelimiter", u"abc"_s, u"<br>"_s, {u"abc"_s}},
                    SplitCase{"OverlappingDelimiterLeftmostFirst", u"aaa"_s, u"aa"_s, {QString(), u"a"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions are 1-based, which leaves 0 free to mean not found; an empty marker counts as not
// found too. The marker is the first argument and the text the second.
TEST(TextPrimitives, FirstPosEdges)
{
    EXPECT_EQ(firstPos(u"b"_s, u"abcb"_s), 2);
    EXPECT_EQ(firstPos(QString(), u"abc"_s), 0);
    EXPECT_EQ(firstPos(u"x"_s, u"abc"_s), 0);
    EXPECT_EQ(firstPos(u"abcd"_s, u"abc"_s), 0);
}

// The start position itself is included: from 2 the answer is 2, from 3 it is 4. A start below 1
// is not raised to 1 but finds nothing, unlike in subText.
TEST(TextPrimitives, PosFromEdges)
{
    EXPECT_EQ(posFrom(u"b"_s, u"abcb"_s, 3), 4);
    EXPECT_EQ(posFrom(u"b"_s, u"abcb"_s, 2), 2);
    EXPECT_EQ(posFrom(u"b"_s, u"abcb"_s, 0), 0);
    EXPECT_EQ(posFrom(u"b"_s, u"abcb"_s, -5), 0);
    EXPECT_EQ(posFrom(u"cb"_s, u"abcb"_s, 4), 0);  // one character left, marker of two
    EXPECT_EQ(posFrom(u"b"_s, u"abcb"_s, 5), 0);
    EXPECT_EQ(posFrom(QString(), u"abcb"_s, 1), 0);
}

// Here the text comes first and the searched piece second, the other way round from firstPos and
// posFrom.
TEST(TextPrimitives, ReplaceAllEdges)
{
    EXPECT_EQ(replaceAll(u"aaa"_s, u"aa"_s, u"b"_s), u"ba"_s);            // non-overlapping, from the left
    EXPECT_EQ(replaceAll(u"ab"_s, u"a"_s, u"aa"_s), u"aab"_s);            // inserted text not scanned again
    EXPECT_EQ(replaceAll(u"abc"_s, QString(), u"x"_s), u"abc"_s);         // empty search: unchanged
    EXPECT_EQ(replaceAll(u"a\r\nb\r"_s, u"\r"_s, QString()), u"a\nb"_s);  // empty replacement deletes
}

TEST(TextPrimitives, SubTextEdges)
{
    EXPECT_EQ(subText(u"abcdef"_s, 2, 3), u"bcd"_s);
    // The count is applied after the position is raised to 1, so two characters come back;
    // counting two from -4 would end before the text begins.
    EXPECT_EQ(subText(u"abcdef"_s, -4, 2), u"ab"_s);  // position below 1 counts as 1
    EXPECT_EQ(subText(u"abcdef"_s, 5, 100), u"ef"_s);
    EXPECT_EQ(subText(u"abcdef"_s, 3, 0), QString());
    EXPECT_EQ(subText(u"abcdef"_s, 3, -1), QString());
    EXPECT_EQ(subText(u"abcdef"_s, 7, 1), QString());
    // Position plus count would overflow qsizetype here, so the count has to be held against what
    // is left of the text without forming that sum.
    EXPECT_EQ(subText(u"abcdef"_s, 2, std::numeric_limits<qsizetype>::max()), u"bcdef"_s);
}

// QString::trimmed() would not do here, because it also takes the no-break space away. Blanks and
// control characters go at the ends only; the blank between x and y stays.
TEST(TextPrimitives, TrimControlsKeepsNoBreakSpace)
{
    EXPECT_EQ(trimControls(u"\t\r\n x y \x01"_s), u"x y"_s);
    EXPECT_EQ(trimControls(u"\u00a0x\u00a0"_s), u"\u00a0x\u00a0"_s);
    EXPECT_EQ(trimControls(u"   "_s), QString());
}

}  // namespace
