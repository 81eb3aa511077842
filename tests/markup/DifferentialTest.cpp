// The fast helpers against their literal transcriptions on many generated
// inputs. Seeds are fixed: a failure names its seed and case index, and the
// inputs it prints rebuild it.
#include "markup/TableNormaliser.h"
#include "markup/TableRows.h"
#include "markup/uLib.h"

#include "LiteralReference.h"
#include "MarkupGenerator.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Uses the project's PrintTo for QString, so the inputs in a trace look the same as the values in
// GoogleTest's own failure messages.
std::string shown(const QString& text)
{
    std::ostringstream os;
    PrintTo(text, &os);
    return os.str();
}

class Differential : public testing::TestWithParam<unsigned> {
protected:
    // The generator is built anew from the seed for each test, so the inputs of one test do not
    // depend on which others ran before it. Within a test the draws follow one another, so adding
    // or moving a draw changes the cases after it.
    MarkupGenerator gen{GetParam()};
};

// These counts apply to each seed. With four seeds the text tests run 4 * 2500 = 10000 cases each,
// the table tests 1600 and the tall tables 240.
constexpr int kTextCases = 2500;
constexpr int kTableCases = 400;
constexpr int kTallTableCases = 60;

TEST_P(Differential, TextPrimitives)
{
    for (int i = 0; i < kTextCases; ++i) {
        const QString text = gen.smallAlphabetText();
        const QString marker = gen.markerFor(text, MarkupGenerator::smallAlphabet());
        const QString replacement = gen.markerFor(text, MarkupGenerator::smallAlphabet());
        // Positions count from 1, so the range starts below the first valid place and goes on past
        // the end of the text.
        const qsizetype pos = gen.number(-2, int(text.size()) + 3);
        // With the largest possible count, adding the position to it would overflow, so subText
        // has to limit the length in some other way. Small negative counts are drawn too.
        const qsizetype count = gen.chance(5) ? std::numeric_limits<qsizetype>::max() : gen.number(-2, 12);
        SCOPED_TRACE("case " + std::to_string(i) + " text " + shown(text) + " marker " + shown(marker) +
                     " replacement " + shown(replacement) + " pos " + std::to_string(pos));
        ASSERT_EQ(markup::firstPos(marker, text), literal::FirstPos(marker, text));
        ASSERT_EQ(markup::posFrom(marker, text, pos), literal::PosFrom(marker, text, pos));
        ASSERT_EQ(markup::replaceAll(text, marker, replacement), literal::ReplaceAll(text, marker, replacement));
        ASSERT_EQ(markup::subText(text, pos, count), literal::SubText(text, pos, count));
        ASSERT_EQ(markup::trimControls(text), literal::TrimControls(text));
        ASSERT_EQ(markup::QuotesToApostrophes(text), literal::QuotesToApostrophes(text));
    }
}

TEST_P(Differential, ExtractBetween)
{
    for (int i = 0; i < kTextCases; ++i) {
        const QString text = gen.chance(50) ? gen.smallAlphabetText() : gen.pageText();
        const QStringList& pool = MarkupGenerator::smallAlphabet();
        const QString start = gen.markerFor(text, pool);
        // An empty second marker is drawn about as often as a real one, because ExtractBetween has
        // to agree with the literal form in both uses.
        const QString second = gen.chance(50) ? QString() : gen.markerFor(text, pool);
        const QString end = gen.markerFor(text, pool);
        SCOPED_TRACE("case " + std::to_string(i) + " text " + shown(text) + " start " + shown(start) + " second " +
                     shown(second) + " end " + shown(end));
        ASSERT_EQ(markup::ExtractBetween(text, start, second, end), literal::ExtractBetween(text, start, second, end));
    }
}

TEST_P(Differential, CleanMarkupText)
{
    for (int i = 0; i < kTextCases; ++i) {
        const QString text = gen.pageText(40);
        SCOPED_TRACE("case " + std::to_string(i) + " text " + shown(text));
        ASSERT_EQ(markup::CleanMarkupText(text), literal::CleanMarkupText(text));
    }
}

TEST_P(Differential, PosInPrefixAndSplitByDelimiter)
{
    for (int i = 0; i < kTextCases; ++i) {
        const QString text = gen.smallAlphabetText();
        const QString marker = gen.markerFor(text, MarkupGenerator::smallAlphabet());
        // The length of the prefix may be negative, longer than the text or the largest value of
        // the type. Both versions have to treat these in the same way.
        const qsizetype n =
            gen.chance(5) ? std::numeric_limits<qsizetype>::max() : gen.number(-2, int(text.size()) + 3);
        SCOPED_TRACE("case " + std::to_string(i) + " text " + shown(text) + " marker " + shown(marker) + " n " +
                     std::to_string(n));
        ASSERT_EQ(markup::PosInPrefix(marker, text, n), literal::PosInPrefix(marker, text, n));
        // Both lists start with an entry, so a version that clears the list while the other
        // appends to it is caught.
        QStringList fast = {u"kept"_s};
        QStringList slow = {u"kept"_s};
        markup::SplitByDelimiter(text, marker, fast);
        literal::SplitByDelimiter(text, marker, slow);
        ASSERT_EQ(fast, slow);
    }
}

TEST_P(Differential, CellReaders)
{
    for (int i = 0; i < kTextCases; ++i) {
        // About half of the rows start with a proper cell tag, so that the readers also get to
        // cell contents. The others are loose pieces in which tags may be broken or missing.
        const QString row = gen.chance(50) ? gen.tableSoup(12) : gen.cellTag() + gen.tableSoup(8);
        const int n = gen.number(-1, 6);
        const qsizetype start = gen.number(-1, int(row.size()) + 2);
        // The name in mixed case compares how the two versions deal with letter case in attribute
        // names.
        const QString name = gen.chance(80) ? u"colspan"_s : u"RowSpan"_s;
        SCOPED_TRACE("case " + std::to_string(i) + " row " + shown(row) + " n " + std::to_string(n) + " start " +
                     std::to_string(start));
        ASSERT_EQ(markup::RowCell(row, n), literal::RowCell(row, n));
        ASSERT_EQ(markup::CellContent(row, start), literal::CellContent(row, start));
        ASSERT_EQ(markup::AttributeValue(row, name), literal::AttributeValue(row, name));
        ASSERT_EQ(markup::tableRows(row), literal::TableRows(row));
    }
}

// Normalises, cuts rows and reads every cell both ways.
void checkTable(const QString& text, const markup::TableLimits& limits)
{
    // The fast result is used for the later steps. As it has just been found equal to the literal
    // one, a difference in the rows or cells below comes from the reader and not from the
    // normalising.
    const QString fast = markup::NormaliseTable(text, limits);
    ASSERT_EQ(fast, literal::NormaliseTable(text, limits));
    const QStringList rows = markup::tableRows(fast);
    ASSERT_EQ(rows, literal::TableRows(fast));
    for (const QString& row : rows) {
        // Cell numbers from 0 to 8 are tried whatever the width of the row, so numbers without a
        // cell are compared as well.
        for (int n = 0; n <= 8; ++n)
            ASSERT_EQ(markup::RowCell(row, n), literal::RowCell(row, n)) << "n " << n << " row " << shown(row);
    }
}

TEST_P(Differential, NormaliseTable)
{
    for (int i = 0; i < kTableCases; ++i) {
        const QString text = gen.table();
        SCOPED_TRACE("case " + std::to_string(i) + " table " + shown(text));
        checkTable(text, {});
        // An ASSERT inside checkTable leaves just that function. Without this check the loop would
        // go on and bury the first failing case under later ones.
        if (HasFatalFailure())
            return;
    }
}

TEST_P(Differential, NormaliseTallTable)
{
    for (int i = 0; i < kTallTableCases; ++i) {
        // Same comparison as for ordinary tables, but with the generator's tall tables and far
        // fewer cases.
        const QString text = gen.tallTable();
        SCOPED_TRACE("case " + std::to_string(i) + " table " + shown(text));
        checkTable(text, {});
        if (HasFatalFailure())
            return;
    }
}

TEST_P(Differential, NormaliseTableSoup)
{
    for (int i = 0; i < kTableCases; ++i) {
        // The input need not be a well-formed table here, so the two versions must also agree on
        // what they make of broken markup.
        const QString text = gen.tableSoup(60);
        SCOPED_TRACE("case " + std::to_string(i) + " soup " + shown(text));
        checkTable(text, {});
        if (HasFatalFailure())
            return;
    }
}

TEST_P(Differential, NormaliseTableNearLimits)
{
    for (int i = 0; i < kTableCases; ++i) {
        const QString text = gen.table();
        // The limits are drawn small, down to 0, so that generated tables can fall on either side
        // of them. The fast version has to give way at the same point as the literal one and
        // return the same text. The values are in the order of the trace below: places, column
        // fills, grid characters.
        const markup::TableLimits limits{gen.number(0, 30), gen.number(0, 30), gen.number(0, 600)};
        SCOPED_TRACE("case " + std::to_string(i) + " limits " + std::to_string(limits.maxPlaces) + "/" +
                     std::to_string(limits.maxColumnFills) + "/" + std::to_string(limits.maxGridChars) + " table " +
                     shown(text));
        checkTable(text, limits);
        if (HasFatalFailure())
            return;
    }
}

// All tests of the fixture run once for each seed. GoogleTest numbers the instances by position,
// so the suffix /3 stands for seed 20240601, and a new seed added at the end leaves the existing
// names as they are.
INSTANTIATE_TEST_SUITE_P(Seeds, Differential, testing::Values(1u, 2u, 3u, 20240601u));

}  // namespace
