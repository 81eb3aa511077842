/*
 * Checks the functions that take a search result page apart: reading the result count, cutting the
 * links out of the entry blocks and finding the next page number. They work on plain text markers,
 * so the tests feed them small snippets in which a marker is missing, misplaced or doubled.
 * cutEntryLinks is also compared with literalCut, a slow loop that follows its rule step by step,
 * on generated pages. Both must agree on the links and on the text left over.
 */
#include "harvest/search/ResultPage.h"

#include "LiteralReference.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

const QString kBase = u"https://portal.test"_s;
// The marker stops before the closing quote of the class attribute, so it also fits blocks that
// carry further classes. Tests that use it directly have to close the attribute themselves.
const QString kEntry = u"<div class=\"search-registry-entry-block"_s;

QString entry(const QString& href)
{
    return kEntry + u" box\"><div class=\"registry-entry__header-mid__number\"><a href=\""_s + href +
           u"\" target=\"_blank\">№ 1</a></div></div>"_s;
}

// ---- The result count -------------------------------------------------------

TEST(ResultCountTest, ReadsTheCountBeforeTheWordRecords)
{
    // The line break and the blanks around the number are dropped, and the entity between the
    // digit groups becomes a single character of the count text.
    const harvest::ResultCount count =
        harvest::readResultCount(u"<div class=\"search-results__total\">\n  1&nbsp;234 записей</div>"_s);
    EXPECT_EQ(count.kind, harvest::ResultCount::Kind::Count);
    EXPECT_EQ(count.text, u"1 234"_s);
}

TEST(ResultCountTest, NoResultsTextWinsOverTheMarker)
{
    // A count text of 0 would be readable here, so the order of the checks decides: the text that
    // says nothing was found has to be looked for first.
    const auto count = harvest::readResultCount(
        u"<div class=\"search-results__total\">0 записей</div><p>Поиск не дал результатов</p>"_s);
    EXPECT_EQ(count.kind, harvest::ResultCount::Kind::NoResults);
}

TEST(ResultCountTest, APageWithoutEitherIsNotTheExpectedAnswer)
{
    EXPECT_EQ(harvest::readResultCount(u"<html>502 Bad Gateway</html>"_s).kind, harvest::ResultCount::Kind::NoAnswer);
    EXPECT_EQ(harvest::readResultCount(QString()).kind, harvest::ResultCount::Kind::NoAnswer);
}

TEST(ResultCountTest, MarkerWithoutRecordsWordGivesNoCount)
{
    // " запис" must follow the marker, not precede it.
    const auto count = harvest::readResultCount(u"12 записей <div class=\"search-results__total\">12</div>"_s);
    // This kind is separate from NoAnswer because the marker is there and just the count is
    // missing. The 12 in front of the marker must not be picked up.
    EXPECT_EQ(count.kind, harvest::ResultCount::Kind::NoCountText);
}

// ---- Entry blocks -----------------------------------------------------------

TEST(CutEntryLinksTest, MakesLinksAbsoluteAndReplacesAmpersandEntities)
{
    // Three kinds of address: from the root, absolute and relative. The base goes in front of the
    // first alone. The doubly escaped ampersand of the third loses one level, as the replacement
    // does not go over its own result again.
    const QString page = u"<head>"_s + entry(u"/epz/orderplan/pg2020/general-info.html?plan-number=202301&amp;x=1"_s) +
                         entry(u"https://other.test/a?guid=AB&amp;regNumber=7"_s) +
                         entry(u"relative?guid=1&amp;amp;"_s) + u"<footer>"_s;
    const harvest::EntryLinks out = harvest::cutEntryLinks(page, kBase);
    EXPECT_EQ(out.links,
              (QStringList{u"https://portal.test/epz/orderplan/pg2020/general-info.html?plan-number=202301&x=1"_s,
                           u"https://other.test/a?guid=AB&regNumber=7"_s, u"relative?guid=1&amp;"_s}));
}

TEST(CutEntryLinksTest, BlocksWithoutNumberOrHrefYieldNothing)
{
    // One block has an href but no number header, the other has its href before the header.
    // Neither may borrow a link from the block after it, and neither may stop the loop before the
    // good block.
    const QString noNumber = kEntry + u"\"><a href=\"/a?guid=1\">x</a></div>"_s;
    const QString hrefBeforeNumber =
        kEntry + u"\"><a href=\"/b?guid=2\">x</a><div class=\"registry-entry__header-mid__number\">№</div>"_s;
    const QString good = entry(u"/c?guid=3"_s);
    const harvest::EntryLinks out = harvest::cutEntryLinks(noNumber + hrefBeforeNumber + good, kBase);
    EXPECT_EQ(out.links, QStringList{u"https://portal.test/c?guid=3"_s});
}

TEST(CutEntryLinksTest, RestStartsInsideTheLastMarker)
{
    const QString page = u"before"_s + entry(u"/x?guid=1"_s) + u"<ul class=\"paginator\">"_s;
    const harvest::EntryLinks out = harvest::cutEntryLinks(page, kBase);
    // Everything before the marker and its first eleven characters are gone.
    EXPECT_EQ(out.rest, page.mid(u"before"_s.size() + 11));
    const harvest::EntryLinks none = harvest::cutEntryLinks(u"no entries"_s, kBase);
    EXPECT_TRUE(none.links.isEmpty());
    EXPECT_EQ(none.rest, u"no entries"_s);
}

// The cut-the-front loop written out literally, with the literal text
// primitives: find the marker, take the block up to the next marker, delete the
// front of the text, search again.
harvest::EntryLinks literalCut(QString text, const QString& base)
{
    using namespace literal;
    harvest::EntryLinks out;
    for (;;) {
        // The literal primitives count positions from 1, and 0 means not found.
        const qsizetype p = FirstPos(kEntry, text);
        if (p == 0)
            break;
        // Starting one place further on keeps the search from finding the same marker again. With
        // no next marker the block runs to the end of the text, which is size - p + 1 characters
        // counted from position p.
        const qsizetype q = PosFrom(kEntry, text, p + 1);
        const QString block = q > 0 ? SubText(text, p, q - p) : SubText(text, p, text.size() - p + 1);
        // The cut comes before the checks below, so a block that is skipped with continue cannot
        // be found again and the loop ends. With the marker at position 7 it removes 17
        // characters: the 6 before the marker and the first 11 of the marker itself.
        text.remove(0, p + 10);
        const qsizetype number = FirstPos(u"registry-entry__header-mid__number"_s, block);
        if (number == 0)
            continue;
        const qsizetype href = PosFrom(u"href=\""_s, block, number);
        if (href == 0)
            continue;
        // The text href=" has six characters, so the link starts at href + 6. With href at 10 and
        // the closing quote at 20 the link is the 20 - 10 - 6 = 4 characters from position 16.
        const qsizetype end = PosFrom(u"\""_s, block, href + 6);
        if (end == 0)
            continue;
        QString link = SubText(block, href + 6, end - href - 6);
        if (link.startsWith(u'/'))
            link = base + link;
        link = ReplaceAll(link, u"&amp;"_s, u"&"_s);
        out.links.append(link);
    }
    out.rest = text;
    return out;
}

TEST(CutEntryLinksTest, AgreesWithTheLiteralLoopOnGeneratedPages)
{
    // The shortened markers make near misses that must not count as blocks. The loose quotes, href
    // and number pieces give blocks that break off at different stages of the search.
    const QStringList pieces = {
        kEntry,
        kEntry.left(11),
        kEntry.left(25),
        u"registry-entry__header-mid__number"_s,
        u"href=\""_s,
        u"\""_s,
        u"/epz/plan?guid=AbC&amp;regNumber=12"_s,
        u"https://x.test/p?plan-number=9"_s,
        u"&amp;"_s,
        u"<div>"_s,
        u"ФИО"_s,
        u" "_s,
        u"arrow-prime.svg\""_s,
        u"<li class=\"page\">"_s,
        u"page__link_active"_s,
    };
    // The seed is fixed, so a failing page comes back on the next run. The mapping of
    // uniform_int_distribution is left to the standard library, so another library may generate
    // other pages.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(pieces.size()) - 1);
    // Length 0 is included, which covers the empty page.
    std::uniform_int_distribution<int> length(0, 60);
    qsizetype linksSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        QString page;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            page += pieces.at(pick(random));
        const harvest::EntryLinks fast = harvest::cutEntryLinks(page, kBase);
        const harvest::EntryLinks literal = literalCut(page, kBase);
        ASSERT_EQ(fast.links, literal.links) << page.toStdString();
        ASSERT_EQ(fast.rest, literal.rest) << page.toStdString();
        linksSeen += literal.links.size();
    }
    // The pieces make pages with links often enough for the comparison to bite.
    EXPECT_GT(linksSeen, 500);
}

// ---- The paginator ------------------------------------------------------------

QString paginator(const QString& nextItem)
{
    // An empty nextItem makes the active item the last one of the list, while the arrow image
    // stays on the page.
    return u"<ul><li class=\"page\"><a class=\"page__link page__link_active\">2</a></li>"_s + nextItem +
           u"</ul><img src=\"/arrow-prime.svg\">"_s;
}

TEST(NextPageNumberTest, TakesGoToPageOfTheItemAfterTheActiveOne)
{
    EXPECT_EQ(harvest::NextPageNumber(paginator(u"<li class=\"page\"><a onclick=\"goToPage(3)\">3</a></li>"_s)),
              std::optional<QString>(u"3"_s));
}

TEST(NextPageNumberTest, ItemWithoutGoToPageGivesAnEmptyNumber)
{
    // An optional that holds an empty string differs from nullopt: there is a further item, but it
    // names no page.
    EXPECT_EQ(harvest::NextPageNumber(paginator(u"<li class=\"page\"><span>…</span></li>"_s)),
              std::optional<QString>(QString()));
}

TEST(NextPageNumberTest, LastPageOrNoArrowEndsTheSearch)
{
    // The first page has the arrow but no item after the active one, the second has such an item
    // but no arrow. Either lack alone ends the paging.
    EXPECT_EQ(harvest::NextPageNumber(paginator(QString())), std::nullopt);
    EXPECT_EQ(harvest::NextPageNumber(u"<li class=\"page\"><a class=\"page__link_active\">1</a></li>"
                                      u"<li class=\"page\"><a onclick=\"goToPage(2)\">2</a></li>"_s),
              std::nullopt);
}

}  // namespace
