#pragma once

#include "markup/uLib.h"
#include "tests/support/DemoPortal.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <gtest/gtest.h>

// Helpers of the demo portal's tests: the search address as the harvesting
// tool forms it, and the tool's way of reading a result page.
namespace portaltest {

using namespace Qt::StringLiterals;

// Every UTF-8 byte that is not an ASCII letter or digit as %XX.
inline QString urlEncode(const QString& phrase)
{
    QString out;
    for (const char c : phrase.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out += QLatin1Char(c);
        else
            out += u'%' + QString::number(b, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

// The registry search for a phrase with filter fragments ("&fz44=on...") and a page number.
inline QString searchTarget(const QString& phrase, const QString& filters = {}, int page = 1)
{
    return u"/epz/orderplan/search/results.html?searchString="_s + urlEncode(phrase) +
           u"&morphology=on&search-filter=%D0%94%D0%B0%D1%82%D0%B5+%D1%80%D0%B0%D0%B7%D0%BC%D0%B5%D1%89%D0%B5%D0%BD%D0%B8%D1%8F"_s +
           filters + u"&orderPlanSearchPlace=PLANS_AND_DOCUMENTS&sortBy=BY_MODIFY_DATE&pageNumber="_s +
           QString::number(page) +
           u"&sortDirection=false&recordsPerPage=_500&showLotsInfoHidden=true&searchType=false"_s;
}

// A page's text; fails the test when the fetch failed or the body is not valid UTF-8.
inline QString pageText(const testsupport::FetchResult& r)
{
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(r.body);
    EXPECT_FALSE(decoder.hasError()) << "the page is not valid UTF-8";
    return text;
}

inline QString fetchText(const testsupport::DemoPortal& portal, const QString& target)
{
    return pageText(portal.fetch(target));
}

// The count text between "search-results__total\">" and " запис", as the tool reads it.
inline QString countText(const QString& page)
{
    const QString marker = u"search-results__total\">"_s;
    const qsizetype at = page.indexOf(marker);
    if (at < 0 || page.contains(u"Поиск не дал результатов"_s))
        return {};
    const qsizetype end = page.indexOf(u" запис"_s, at + marker.size());
    if (end < 0)
        return {};
    return markup::trimControls(markup::CleanMarkupText(page.mid(at + marker.size(), end - at - marker.size())));
}

struct ResultPage {
    QStringList links;  // plan links in page order, absolute, "&amp;" replaced (repeats kept)
    QString nextPage;   // the paginator's next page number; empty on the last page
};

// Reads a result page the way the harvesting tool does: entry blocks, their
// links after the number marker, then the paginator in what remains.
inline ResultPage readResultPage(QString page, const QString& base)
{
    ResultPage out;
    const QString entry = u"<div class=\"search-registry-entry-block"_s;
    qsizetype p;
    while ((p = page.indexOf(entry)) >= 0) {
        const qsizetype next = page.indexOf(entry, p + 1);
        const QString block = next < 0 ? page.mid(p) : page.mid(p, next - p);
        page.remove(0, p + 10);
        const qsizetype number = block.indexOf(u"registry-entry__header-mid__number"_s);
        const qsizetype href = number < 0 ? -1 : block.indexOf(u"href=\""_s, number);
        if (href < 0)
            continue;
        QString link = block.mid(href + 6, block.indexOf(u'"', href + 6) - href - 6);
        if (link.startsWith(u'/'))
            link.prepend(base);
        out.links.append(link.replace(u"&amp;"_s, u"&"_s));
    }
    if (page.contains(u"arrow-prime.svg\""_s)) {
        const QString item = markup::ExtractBetween(page, u"page__link_active"_s, u"<li class=\"page\">"_s, u"</li>"_s);
        if (!item.isEmpty())
            out.nextPage = markup::ExtractBetween(item, u"goToPage("_s, {}, u")"_s);
    }
    return out;
}

// A value the way the tool reads labelled values: ExtractBetween, cleaned, trimmed.
inline QString labelled(const QString& page, const QString& start, const QString& second, const QString& end)
{
    return markup::trimControls(markup::CleanMarkupText(markup::ExtractBetween(page, start, second, end)));
}

// A link after a label, with the base put in front of one that begins with "/".
inline QString linkAfter(const QString& page, const QString& label, const QString& base)
{
    QString link = markup::ExtractBetween(page, label, u"href=\""_s, u"\""_s);
    return link.startsWith(u'/') ? base + link : link;
}

}  // namespace portaltest
