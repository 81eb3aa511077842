/*
 * Builds the HTML of the registry search: query parameters become a SearchRequest, plans and
 * fixtures become Listings, and renderSearchPage puts one page of them into the document frame.
 * listingOf renders the entry block in advance, so the page only copies ready markup, while the
 * keys for filtering and sorting travel beside it. renderSearchPage neither filters nor sorts; it
 * cuts the list by position, so the list must already be final and in order. Markup is joined by
 * hand, so values must arrive fit for HTML unless they are escaped on the spot, as the customer
 * name and the phrase are.
 */
#include "SearchPage.h"

#include "Fixtures.h"
#include "Layout.h"

#include <algorithm>

namespace portal {

namespace {

// The bounds of a billion either way fit in an int and leave room for the paginator to add 2 to a
// page number. Malformed or out-of-range text gives the fallback: "12x" with fallback 1 gives 1.
int toInt(const std::string& value, int fallback)
{
    return static_cast<int>(text::toNumber(value, -1000000000, 1000000000, fallback));
}

// Builds the link to a plan's card, with base in front only when absolute is set. The result goes
// into an href as it stands, which is why the ampersands are already written as entities.
// extraParameter counts only for the plan-schedule form, where it puts another parameter ahead of
// plan-number.
std::string planLink(PlanKind kind, const std::string& base, bool absolute, const std::string& guid,
                     const std::string& number, bool extraParameter)
{
    std::string link = absolute ? base : std::string();
    if (kind == PlanKind::PurchasePlan) {
        link += "/epz/orderplan/purchase-plan/card/common-info.html?guid=" + guid + "&amp;regNumber=" + number;
    } else {
        link += "/epz/orderplan/pg2020/general-info.html?";
        if (extraParameter)
            link += "source=search&amp;";
        link += "plan-number=" + number;
    }
    return link;
}

// What entryBlock needs to fill one entry. Except for customerName the strings go into the markup
// unescaped. Both listingOf overloads fill the struct by position, so a moved member must be moved
// in both lists too; swapped strings would still compile.
struct EntryFields {
    PlanKind kind;
    std::string link;
    std::string docsLink;
    std::string number;
    std::string status;
    std::string customerName;  // raw
    std::string customerLink;
    std::string period;
    std::string published;
    std::string modified;
    int version;
};

// Renders one entry as a block that closes every div it opens, so blocks can be placed one after
// another. The kind decides the law label and the title above the period; the rest of the layout
// is common to both kinds.
std::string entryBlock(const EntryFields& e)
{
    const bool purchase = e.kind == PlanKind::PurchasePlan;
    std::string b;
    b += "<div class=\"search-registry-entry-block box-shadow-search-input\">\n";
    b += "    <div class=\"row no-gutters registry-entry__form mr-0\">\n";
    b += "        <div class=\"col-8 pr-0 mr-21px\">\n";
    b += "            <div class=\"registry-entry__header\">\n";
    b += "                <div class=\"registry-entry__header-top\">\n";
    // The explicit std::string is needed because a literal and the result of the conditional are
    // both character pointers, which cannot be added.
    b += std::string("                    <div class=\"registry-entry__header-top__title text-truncate\">") +
         (purchase
              ? "223-ФЗ<span class=\"registry-entry__header-top__title_type\">План закупки товаров, работ, услуг</span>"
              : "44-ФЗ<span class=\"registry-entry__header-top__title_type\">План-график закупок</span>") +
         "</div>\n";
    b += "                    <div class=\"registry-entry__header-top__icon\">\n";
    b +=
        "                        <a href=\"" + e.docsLink +
        "\" title=\"Документы\" target=\"_blank\"><img src=\"/epz/static/img/icons/docs.svg\" alt=\"Документы\"></a>\n";
    b += "                        <span class=\"hint-icon\" onclick=\"return toggleHint(this)\"><img "
         "src=\"/epz/static/img/icons/info.svg\" alt=\"\"></span>\n";
    b += "                    </div>\n";
    b += "                </div>\n";
    b += "                <div class=\"registry-entry__header-mid\">\n";
    b += "                    <div class=\"registry-entry__header-mid__number\">\n";
    b += "                        <a href=\"" + e.link + "\" target=\"_blank\">№ " + e.number + "</a>\n";
    b += "                    </div>\n";
    b += "                    <div class=\"registry-entry__header-mid__title text-normal\">" + e.status + "</div>\n";
    b += "                </div>\n";
    b += "            </div>\n";
    b += "            <div class=\"registry-entry__body\">\n";
    b += "                <div class=\"registry-entry__body-block\">\n";
    b += "                    <div class=\"registry-entry__body-title\">Заказчик</div>\n";
    b += "                    <div class=\"registry-entry__body-href\"><a href=\"" + e.customerLink +
         "\" target=\"_blank\">" + text::htmlEscape(e.customerName) + "</a></div>\n";
    b += "                </div>\n";
    b += std::string(
             "                <div class=\"registry-entry__body-block\">\n                    <div "
             "class=\"registry-entry__body-title\">") +
         (purchase ? "Период планирования" : "Финансовый год") + "</div>\n";
    b += "                    <div class=\"registry-entry__body-value\">" + e.period + "</div>\n";
    b += "                </div>\n";
    b += "            </div>\n";
    b += "        </div>\n";
    b += "        <div class=\"col d-flex flex-column registry-entry__right-block b-left\">\n";
    b += "            <div class=\"data-block mt-auto\">\n";
    b += "                <div class=\"row\">\n";
    b += "                    <div class=\"col-6\"><div class=\"data-block__title\">Размещен</div><div "
         "class=\"data-block__value\">" +
         e.published + "</div></div>\n";
    b += "                    <div class=\"col-6\"><div class=\"data-block__title\">Обновлен</div><div "
         "class=\"data-block__value\">" +
         e.modified + "</div></div>\n";
    b += "                </div>\n";
    b += "                <div class=\"data-block__title\">Версия</div><div class=\"data-block__value\">" +
         std::to_string(e.version) + "</div>\n";
    b += "            </div>\n";
    b += "        </div>\n";
    b += "    </div>\n";
    b += "</div>\n";
    return b;
}

// One number of the paginator. The active page has no onclick, so clicking it does not load the
// page again; the others call goToPage, which the script at the end of renderSearchPage defines.
std::string pageItem(int page, bool active)
{
    const std::string n = std::to_string(page);
    if (active)
        return "                <li class=\"page\"><a href=\"#\" class=\"page__link page__link_active\" "
               "data-pagenumber=\"" +
               n + "\"><span class=\"link-text\">" + n + "</span></a></li>\n";
    return "                <li class=\"page\"><a href=\"#\" class=\"page__link\" data-pagenumber=\"" + n +
           "\" onclick=\"goToPage(" + n + "); return false;\"><span class=\"link-text\">" + n + "</span></a></li>\n";
}

// Shows the first page, the last page and two pages on either side of current, with dots for gaps:
// page 6 of 10 gives 1 ... 4 5 6 7 8 ... 10. current may be pages + 1, which stands for a page
// past the end: no number is active then, there is no next button, and the previous button leads
// to the last page.
std::string paginator(int current, int pages, std::size_t pageSize)
{
    std::string p;
    p += "<div class=\"paginator-block\">\n";
    p += "    <div class=\"paginator align-self-center m-0\">\n";
    if (current > 1)
        p += "        <a href=\"#\" class=\"paginator-button paginator-button-prev\" data-pagenumber=\"" +
             std::to_string(current - 1) + "\" onclick=\"goToPage(" + std::to_string(current - 1) +
             "); return false;\"><img src=\"/epz/static/img/icons/arrow-prime-back.svg\" alt=\"Назад\"></a>\n";
    p += "        <ul class=\"pages\">\n";
    // Clamping keeps the loop on existing pages: with 10 pages the window is 1 to 3 on page 1 and
    // 8 to 10 on page 10.
    const int from = std::max(1, current - 2);
    const int to = std::min(pages, current + 2);
    if (from > 1)
        p += pageItem(1, false);
    // Dots appear only if a number is really left out. On page 4 the window starts at 2, right
    // after 1; on page 5 it starts at 3 and hides 2.
    if (from > 2)
        p += "                <li class=\"page page_dots\"><span>...</span></li>\n";
    for (int i = from; i <= to; ++i)
        p += pageItem(i, i == current);
    // The same at the other end: with 10 pages, page 7 ends its window at 9 and needs no dots,
    // while page 6 ends at 8 and hides 9.
    if (to < pages - 1)
        p += "                <li class=\"page page_dots\"><span>...</span></li>\n";
    if (to < pages)
        p += pageItem(pages, false);
    p += "        </ul>\n";
    if (current < pages)
        p += "        <a href=\"#\" class=\"paginator-button paginator-button-next\" data-pagenumber=\"" +
             std::to_string(current + 1) + "\" onclick=\"goToPage(" + std::to_string(current + 1) +
             "); return false;\"><img src=\"/epz/static/img/icons/arrow-prime.svg\" alt=\"Вперёд\"></a>\n";
    p += "    </div>\n";
    p += "    <div class=\"paginator-block__settings\">Показывать по\n";
    p += "        <select class=\"paginator-block__select\" onchange=\"setRecordsPerPage(this.value)\">\n";
    // A page size outside this list leaves no option marked as selected. The underscore is part of
    // the value that setRecordsPerPage writes to the cookie, as in "_50".
    for (const int n : {10, 20, 50, 100, 500}) {
        const bool selected = static_cast<std::size_t>(n) == pageSize;
        p += "            <option value=\"_" + std::to_string(n) + "\"" + (selected ? " selected" : "") + ">" +
             std::to_string(n) + "</option>\n";
    }
    p += "        </select>\n";
    p += "    </div>\n";
    p += "</div>\n";
    return p;
}

std::string checkbox(const char* name, const char* label, bool checked)
{
    return std::string("                <label class=\"checkbox\"><input type=\"checkbox\" name=\"") + name + "\"" +
           (checked ? " checked" : "") + "><span class=\"checkbox__label\">" + label + "</span></label>\n";
}

// Draws the filter form in the state the request describes. The field names must match those
// fromQuery reads. The checkboxes have no value attribute, so a browser sends "on" for a ticked
// one, which is the text fromQuery compares with.
std::string filterPanel(const SearchRequest& r)
{
    std::string f;
    f += "<div class=\"col-3 search-filter\">\n";
    f += "    <form id=\"filterForm\" class=\"filter\" action=\"/epz/orderplan/search/results.html\" method=\"get\">\n";
    f += "        <div class=\"filter__group\">\n            <div class=\"filter__title\">Тип записи</div>\n";
    f += checkbox("structuredCheckBox", "Структурированный вид", r.structured);
    f += checkbox("notStructuredCheckBox", "Неструктурированный вид", r.notStructured);
    f += "        </div>\n";
    f += "        <div class=\"filter__group\">\n            <div class=\"filter__title\">Законодательство</div>\n";
    f += checkbox("fz44", "44-ФЗ", r.fz44);
    f += checkbox("fz223", "223-ФЗ", r.fz223);
    f += checkbox("fz94", "94-ФЗ", r.fz94);
    f += "        </div>\n";
    f += "        <div class=\"filter__group\">\n            <div class=\"filter__title\">Период планирования</div>\n";
    // A year of 0 means no bound and is shown as an empty box. When the form is sent again, the
    // empty text fails to parse and toInt gives 0 back, so the meaning survives the round trip.
    f += "            <input type=\"text\" name=\"actualPeriodRangeYearFrom\" class=\"filter__input\" "
         "placeholder=\"с\" value=\"" +
         (r.yearFrom ? std::to_string(r.yearFrom) : std::string()) + "\">\n";
    f += "            <input type=\"text\" name=\"actualPeriodRangeYearTo\" class=\"filter__input\" placeholder=\"по\" "
         "value=\"" +
         (r.yearTo ? std::to_string(r.yearTo) : std::string()) + "\">\n";
    f += "        </div>\n";
    f += "        <button type=\"submit\" class=\"btn btn-primary filter__apply\">Применить</button>\n";
    f += "    </form>\n";
    f += "</div>\n";
    return f;
}

}  // namespace

SearchRequest SearchRequest::fromQuery(const std::vector<text::QueryParam>& params)
{
    SearchRequest r;
    r.phrase = text::trimBlanks(text::queryValue(params, "searchString"));
    r.fz44 = text::queryValue(params, "fz44") == "on";
    r.fz223 = text::queryValue(params, "fz223") == "on";
    r.fz94 = text::queryValue(params, "fz94") == "on";
    // Each record type can be asked for in two ways: the form's checkbox with "on", or the shorter
    // name with "true".
    r.structured =
        text::queryValue(params, "structuredCheckBox") == "on" || text::queryValue(params, "structured") == "true";
    r.notStructured = text::queryValue(params, "notStructuredCheckBox") == "on" ||
                      text::queryValue(params, "notStructured") == "true";
    r.yearFrom = toInt(text::queryValue(params, "actualPeriodRangeYearFrom"), 0);
    r.yearTo = toInt(text::queryValue(params, "actualPeriodRangeYearTo"), 0);
    // Numbers below 1 and unreadable text become page 1. renderSearchPage subtracts 1 and converts
    // to an unsigned type, so a page of 0 or less would turn into a huge start index.
    r.pageNumber = std::max(1, toInt(text::queryValue(params, "pageNumber"), 1));
    return r;
}

// A plan must pass every group of filters, but a group with nothing set lets all plans through. No
// kind is matched to fz94, so ticking it alone switches the law check on and refuses every plan;
// together with fz44 it adds nothing.
bool SearchRequest::accepts(PlanKind kind, bool isStructured, int year) const
{
    if (fz44 || fz223 || fz94) {
        const bool lawMatches = (kind == PlanKind::PlanSchedule && fz44) || (kind == PlanKind::PurchasePlan && fz223);
        if (!lawMatches)
            return false;
    }
    // Ticking both boxes has the same effect as ticking neither.
    if (structured || notStructured) {
        if (!((isStructured && structured) || (!isStructured && notStructured)))
            return false;
    }
    // Both bounds are inclusive: 2020 to 2022 accepts 2020, 2021 and 2022. If the lower bound is
    // above the upper one, no year passes.
    if (yearFrom != 0 && year < yearFrom)
        return false;
    if (yearTo != 0 && year > yearTo)
        return false;
    return true;
}

Listing listingOf(const World& world, const Plan& plan, const std::string& base)
{
    const Customer& c = world.customerOf(plan);
    const bool purchase = plan.kind == PlanKind::PurchasePlan;
    // The seed test looks at a single bit, so the form of the link differs between plans but stays
    // the same each time one plan is listed.
    EntryFields e{plan.kind,
                  planLink(plan.kind, base, plan.absoluteLink, plan.guid, plan.number, (plan.seed & 4) != 0),
                  purchase ? "/epz/orderplan/purchase-plan/card/documents.html?guid=" + plan.guid
                           : "/epz/orderplan/pg2020/documents.html?plan-number=" + plan.number,
                  plan.number,
                  plan.status,
                  c.fullName,
                  "/epz/organization/view/info.html?organizationCode=" + c.organisationCode,
                  purchase ? "с 01.01." + std::to_string(plan.year) + " по 31.12." + std::to_string(plan.year)
                           : std::to_string(plan.year),
                  plan.published,
                  plan.modified,
                  plan.version};
    return Listing{plan.kind, plan.number, plan.year, plan.structured, plan.modifiedKey, entryBlock(e)};
}

// The counterpart for fixtures. Ready entry markup is used if the fixture has it; otherwise the
// block is built as for a plan, with the modified date serving as both dates, version 1 and no
// extra link parameter.
Listing listingOf(const Fixture& f, const std::string& base)
{
    Listing l{f.kind, f.number(), f.year, f.structured, f.modifiedKey, {}};
    if (f.entry) {
        // Filtering and sorting still use the fixture's own fields set above, not this markup, so
        // the two have to agree.
        l.block = withBase(*f.entry, base);
        return l;
    }
    const bool purchase = f.kind == PlanKind::PurchasePlan;
    EntryFields e{
        f.kind,
        planLink(f.kind, base, f.absoluteLink, f.guid, f.number(), false),
        purchase ? "/epz/orderplan/purchase-plan/card/documents.html?guid=" + f.guid
                 : "/epz/orderplan/pg2020/documents.html?plan-number=" + f.planNumber,
        f.number(),
        f.status,
        f.customerName,
        f.customerTarget,
        purchase ? "с 01.01." + std::to_string(f.year) + " по 31.12." + std::to_string(f.year) : std::to_string(f.year),
        f.modified,
        f.modified,
        1};
    l.block = entryBlock(e);
    return l;
}

// Numbers are compared as strings, so for equal dates "10" comes before "9". Listings equal in
// both keys keep the order they came in, which keeps the cut into pages repeatable for the same
// input.
void sortListings(std::vector<Listing>& listings)
{
    std::stable_sort(listings.begin(), listings.end(), [](const Listing& a, const Listing& b) {
        if (a.modifiedKey != b.modifiedKey)
            return a.modifiedKey > b.modifiedKey;
        return a.number < b.number;
    });
}

// found must be the whole result and not just one page, since the total and the page count are
// taken from its size. request.pageNumber must be at least 1, as fromQuery ensures.
std::string renderSearchPage(const SearchRequest& request, const std::vector<Listing>& found, std::size_t pageSize)
{
    // A page size of 0 would divide by zero in the page count.
    const std::size_t size = std::max<std::size_t>(1, pageSize);
    const long long total = static_cast<long long>(found.size());
    // Rounds up: 41 entries at 20 a page give (41 + 19) / 20 = 3 pages. An empty result gives 0,
    // but the paginator is not drawn then.
    const int pages = static_cast<int>((found.size() + size - 1) / size);
    const int current = request.pageNumber;

    std::string c;
    c += "<div class=\"search-page\">\n";
    c += "<h1 class=\"search-page__title\">Планы-графики и планы закупки</h1>\n";
    c += "<form id=\"quickSearchForm\" class=\"search-form\" action=\"/epz/orderplan/search/results.html\" "
         "method=\"get\">\n";
    c += "    <div class=\"search-form__input-block\">\n";
    // The phrase comes from the query, and a double quote in it would end the attribute early if
    // it were not escaped.
    c += "        <input type=\"text\" name=\"searchString\" class=\"search-form__input\" value=\"" +
         text::htmlEscape(request.phrase) +
         "\" placeholder=\"Введите полностью или часть номера плана, наименование или ИНН заказчика\">\n";
    c += "        <input type=\"hidden\" name=\"morphology\" value=\"on\">\n";
    c += "        <button type=\"submit\" class=\"search-form__button\">Найти</button>\n";
    c += "    </div>\n";
    c += "    <label class=\"checkbox search-form__morphology\"><input type=\"checkbox\" name=\"morphology\" "
         "checked><span>Искать с учетом всех форм слов</span></label>\n";
    c += "</form>\n";
    c += "<div class=\"row\">\n";
    c += filterPanel(request);
    c += "<div class=\"col-9 search-results\">\n";
    c += "<div class=\"search-results__header d-flex justify-content-between\">\n";
    // The noun has to agree with the number: 21 takes "запись", 12345 takes "записей".
    c += "    <div class=\"search-results__total\">" + text::groupThousands(total, "&nbsp;") + " " +
         text::recordsWord(total) + "</div>\n";
    c += "    <div class=\"search-results__sort\">Сортировать по <span class=\"search-results__sort-value\">дате "
         "обновления</span></div>\n";
    c += "</div>\n";
    if (found.empty()) {
        c += "<div class=\"no-results\">\n";
        c += "    <p class=\"no-results__title\">Поиск не дал результатов</p>\n";
        c += "    <p class=\"no-results__text\">Попробуйте изменить условия поиска или воспользуйтесь расширенным "
             "поиском.</p>\n";
        c += "</div>\n";
    } else {
        // Page 3 at 20 a page starts at index 40. For a page past the end, first is not below
        // found.size(), so no block is copied but the paginator is still drawn.
        const std::size_t first = static_cast<std::size_t>(current - 1) * size;
        for (std::size_t i = first; i < found.size() && i < first + size; ++i)
            c += found[i].block;
        // Pages past the end are reduced to pages + 1: page 9 of 3 becomes 4, so the previous
        // button leads to page 3 instead of 8.
        c += paginator(std::min(current, pages + 1), pages, size);
    }
    c += "</div>\n";
    c += "</div>\n";
    c += "<script>\n";
    // goToPage sends the quick search form with a hidden pageNumber added, so the phrase travels
    // with it. The id used here must stay equal to that of the form above.
    c += "    function goToPage(n) { var f = document.getElementById(\"quickSearchForm\"); var i = "
         "document.createElement(\"input\");\n";
    c += "        i.type = \"hidden\"; i.name = \"pageNumber\"; i.value = n; f.appendChild(i); f.submit(); }\n";
    c += "    function setRecordsPerPage(v) { document.cookie = \"recordsPerPage=\" + v + \"; path=/\"; }\n";
    c += "</script>\n";
    c += "</div>\n";

    Frame frame;
    frame.title = "Планы-графики и планы закупки - Результаты поиска";
    frame.breadcrumbs = {{"Планирование", "/epz/orderplan/search/results.html"}, {"Результаты поиска", ""}};
    frame.bodyClass = "page page_search";
    return renderDocument(frame, c);
}

}  // namespace portal
