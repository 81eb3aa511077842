#include "harvest/search/ResultPage.h"

#include "markup/uLib.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

const QString kNoResults = u"Поиск не дал результатов"_s;
const QString kCountMarker = u"search-results__total\">"_s;
const QString kCountEnd = u" запис"_s;
const QString kEntryMarker = u"<div class=\"search-registry-entry-block"_s;
const QString kNumberMarker = u"registry-entry__header-mid__number"_s;
const QString kHref = u"href=\""_s;
// Cutting a block deletes everything before its marker and the marker's first
// eleven characters.
constexpr qsizetype kCutIntoMarker = 11;

// The link of one entry block, or nullopt when the block has none.
std::optional<QString> blockLink(QStringView block, const QString& portalBase)
{
    const qsizetype number = block.indexOf(kNumberMarker);
    if (number < 0)
        return std::nullopt;
    const qsizetype href = block.indexOf(kHref, number);
    if (href < 0)
        return std::nullopt;
    const qsizetype begin = href + kHref.size();
    const qsizetype end = block.indexOf(QLatin1Char('"'), begin);
    if (end < 0)
        return std::nullopt;
    QString link = block.mid(begin, end - begin).toString();
    if (link.startsWith(QLatin1Char('/')))
        link.prepend(portalBase);
    link.replace(u"&amp;"_s, u"&"_s);
    return link;
}

}  // namespace

ResultCount readResultCount(const QString& page)
{
    ResultCount result;
    if (page.contains(kNoResults)) {
        result.kind = ResultCount::Kind::NoResults;
        return result;
    }
    const qsizetype marker = page.indexOf(kCountMarker);
    if (marker < 0) {
        result.kind = ResultCount::Kind::NoAnswer;
        return result;
    }
    const qsizetype begin = marker + kCountMarker.size();
    const qsizetype end = page.indexOf(kCountEnd, begin);
    if (end < 0) {
        result.kind = ResultCount::Kind::NoCountText;
        return result;
    }
    result.kind = ResultCount::Kind::Count;
    result.text = markup::trimControls(markup::CleanMarkupText(page.mid(begin, end - begin)));
    return result;
}

EntryLinks cutEntryLinks(const QString& page, const QString& portalBase)
{
    // offset counts the characters cut off the front so far; searching the
    // remaining text is searching the page from offset.
    EntryLinks out;
    qsizetype offset = 0;
    qsizetype next = page.indexOf(kEntryMarker);
    while (next >= 0) {
        const qsizetype p = next;
        next = page.indexOf(kEntryMarker, p + 1);
        const qsizetype blockEnd = next < 0 ? page.size() : next;
        offset = p + kCutIntoMarker;
        ++out.blocks;
        if (std::optional<QString> link = blockLink(QStringView(page).mid(p, blockEnd - p), portalBase))
            out.links.append(*link);
        // An occurrence that began inside the cut part is gone with it.
        if (next >= 0 && next < offset)
            next = page.indexOf(kEntryMarker, offset);
    }
    out.rest = offset == 0 ? page : page.mid(offset);
    return out;
}

std::optional<QString> NextPageNumber(const QString& rest)
{
    if (!rest.contains(u"arrow-prime.svg\""_s))
        return std::nullopt;
    const QString item = markup::ExtractBetween(rest, u"page__link_active"_s, u"<li class=\"page\">"_s, u"</li>"_s);
    if (item.isEmpty())
        return std::nullopt;
    return markup::ExtractBetween(item, u"goToPage("_s, QString(), u")"_s);
}

}  // namespace harvest
