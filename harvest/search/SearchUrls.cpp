/*
 * Builds result page addresses by joining fixed query text with the key phrase, the filters and a
 * page number. First and later pages share the same prefix and tail, so both ask for the same
 * search. Only the key phrase is encoded; portalBase and pageNumber go in as they stand.
 */
#include "harvest/search/SearchUrls.h"

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// Items 1 to 5 of every result page's address.
QString searchPrefix(const QString& portalBase, const QString& keyPhrase, const ControlSnapshot& controls)
{
    return portalBase + u"/epz/orderplan/search/results.html?searchString="_s + UrlEncode(keyPhrase) +
           u"&morphology=on&search-filter=%D0%94%D0%B0%D1%82%D0%B5+%D1%80%D0%B0%D0%B7%D0%BC%D0%B5%D1%89%D0%B5%D0%BD%D0%B8%D1%8F"_s +
           filterFragments(controls);
}

// The '&' that opens kPageTail ends the number: RegistrySearch.cpp looks for "pageNumber=1&" to
// recognise the first page, which page 10 must not match.
const QString kPagePlace = u"&orderPlanSearchPlace=PLANS_AND_DOCUMENTS&sortBy=BY_MODIFY_DATE&pageNumber="_s;
const QString kPageTail = u"&sortDirection=false&recordsPerPage=_500&showLotsInfoHidden=true&searchType=false"_s;

}  // namespace

// Works on UTF-8 bytes, so a Cyrillic letter gives two escapes: "я" is D1 8F and becomes %D1%8F. A
// space becomes %20, not '+'.
QString UrlEncode(const QString& keyPhrase)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = keyPhrase.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // char may be signed; the cast keeps bytes from 0x80 up positive, so b >> 4 stays within
        // kHex.
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (plain) {
            out += QLatin1Char(static_cast<char>(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0x0F]);
        }
    }
    return out;
}

// A filter that is off is left out altogether; the years are always sent.
QString filterFragments(const ControlSnapshot& controls)
{
    QString out;
    if (controls.structured)
        out += u"&structuredCheckBox=on&structured=true"_s;
    if (controls.notStructured)
        out += u"&notStructuredCheckBox=on&notStructured=true"_s;
    if (controls.fz44)
        out += u"&fz44=on"_s;
    if (controls.fz223)
        out += u"&fz223=on"_s;
    if (controls.fz94)
        out += u"&fz94=on"_s;
    out += u"&actualPeriodRangeYearFrom="_s + QString::number(controls.yearFrom);
    out += u"&actualPeriodRangeYearTo="_s + QString::number(controls.yearTo);
    return out;
}

QString firstSearchUrl(const QString& portalBase, const QString& keyPhrase, const ControlSnapshot& controls)
{
    return searchPrefix(portalBase, keyPhrase, controls) + kPagePlace + u"1"_s + kPageTail;
}

QString nextSearchUrl(const QString& portalBase, const QString& keyPhrase, const ControlSnapshot& controls,
                      const QString& pageNumber)
{
    return searchPrefix(portalBase, keyPhrase, controls) + kPagePlace + pageNumber + kPageTail +
           u"&savedUrl=&selectedOrderPlanName=&savedSearchSettingsIdHidden="_s;
}

}  // namespace harvest
