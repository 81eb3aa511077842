/*
 * Alters a finished HTML page in the ways the bits of a mask ask for, one helper for each bit.
 * applyTransforms hands the page from helper to helper, so each works on the result of those
 * before it, and the constant marker table is the only data they lean on besides the page. Places
 * are found by searching for literal pieces of HTML, which is why the order of the steps matters.
 * Where a piece is not found, a helper falls back to the start of the page or skips that change.
 */
#include "Transforms.h"

#include "Faults.h"
#include "Text.h"

#include <utility>

namespace portal {

namespace {

// Each marker and what it becomes; longer markers that contain shorter ones come first.
const std::pair<const char*, const char*> kMarkerChanges[] = {
    {"search-results__total\">", "search-results__count\">"},
    {"Поиск не дал результатов", "Ничего не найдено"},
    {"<div class=\"search-registry-entry-block", "<div class=\"search-registry-entry-item"},
    {"registry-entry__header-mid__number", "registry-entry__header-mid__num"},
    {"page__link_active", "page__link_current"},
    {"arrow-prime.svg\"", "arrow-next.svg\""},
    {"goToPage(", "openPage("},
    {"Период планирования</div>", "Период планирования:</div>"},
    {"Статус размещения</div>", "Статус размещения:</div>"},
    {"Наименование организации</div>", "Наименование организации:</div>"},
    {">Заказчик<", ">Заказчик:<"},
    {"</table><br><br>", "</table>\n<br>\n<br>"},
    {"</table><br>", "</table>\n<br>"},
    {">Участие субъектов малого и среднего предпринимательства в закупках<", ">Участие субъектов МСП в закупках<"},
    {"?printFormId=", "?printForm="},
    {"Сведения о плане-графике</h2>", "Сведения о плане-графике:</h2>"},
    {"Финансовый год планирования</span>", "Финансовый год планирования:</span>"},
    {"Статус</span>", "Статус:</span>"},
    {"Наименование Заказчика</span>", "Наименование Заказчика:</span>"},
    {">Всего для осуществления закупок", ">Итого для осуществления закупок"},
    {"УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ", "Учетная карточка организации"},
    {"ИНН</div>", "ИНН:</div>"},
    {"Контактное лицо</span>", "Контактное лицо:</span>"},
    {"Телефон</span>", "Телефон:</span>"},
    {"адрес электронной почты</span>", "адрес электронной почты:</span>"},
};

// Where the positions table of a print form begins (0: the page's start).
std::size_t positionsStart(const std::string& body, PageKind kind)
{
    // The result points just past the first "</table><br><br>": 16 is the length of that text, 8 +
    // 4 + 4.
    if (kind == PageKind::PurchasePrintForm) {
        const std::size_t at = body.find("</table><br><br>");
        return at == std::string::npos ? 0 : at + 16;
    }
    // Two closed tables come before the positions here. The second search starts 12 characters on,
    // the length of "</table><br>", or it would find the first match again.
    if (kind == PageKind::PlanSchedulePrintForm) {
        const std::size_t first = body.find("</table><br>");
        if (first == std::string::npos)
            return 0;
        const std::size_t second = body.find("</table><br>", first + 12);
        return second == std::string::npos ? 0 : second + 12;
    }
    return 0;
}

// Each replacement sees the result of the one before. Once "</table><br><br>" has been split by
// line feeds, for example, the shorter "</table><br>" no longer matches at that place.
std::string withoutMarkers(std::string body)
{
    for (const auto& [marker, changed] : kMarkerChanges)
        body = text::replaceAll(std::move(body), marker, changed);
    return body;
}

std::string withOpenRow(std::string body, PageKind kind)
{
    if (kind == PageKind::PurchasePrintForm) {
        const std::size_t heading = body.find(">Участие субъектов малого и среднего предпринимательства в закупках<");
        if (heading != std::string::npos) {
            const std::size_t end = body.find("</table>", heading);
            if (end != std::string::npos) {
                // Searching backwards from the table's end gives its last row. The comparison with
                // heading keeps a row of an earlier table from being opened when this table has
                // none.
                const std::size_t last = body.rfind("</tr>", end);
                if (last != std::string::npos && last > heading)
                    body.erase(last, 5);
            }
        }
    }
    // The start is looked up only after the erasure above, which may have shifted it by five
    // characters.
    const std::size_t first = body.find("</tr>", positionsStart(body, kind));
    if (first != std::string::npos)
        body.erase(first, 5);
    return body;
}

std::string withHugeColspan(std::string body, PageKind kind)
{
    const std::size_t start = positionsStart(body, kind);
    const std::size_t tableEnd = body.find("</table>", start);
    const std::size_t span = body.find("colspan=\"", start);
    // A colspan counts only when it comes before the table's end; without a closing tag the first
    // one found is taken. In colspan="3" the value starts 9 characters in, and only the 3 is
    // replaced.
    if (span != std::string::npos && (tableEnd == std::string::npos || span < tableEnd)) {
        const std::size_t valueStart = span + 9;
        const std::size_t valueEnd = body.find('"', valueStart);
        if (valueEnd != std::string::npos)
            body.replace(valueStart, valueEnd - valueStart, "2147483647");
        return body;
    }
    // With no colspan to change, the first cell gets one directly after "<td", ahead of the
    // attributes it may already have.
    const std::size_t cell = body.find("<td", start);
    if (cell != std::string::npos)
        body.insert(cell + 3, " colspan=\"2147483647\"");
    return body;
}

std::string withHiddenEntry(std::string body)
{
    static const std::string kEntry = "<div class=\"search-registry-entry-block";
    // kEntry stops before the closing quote, so further class names in the same attribute survive.
    // A page without entries is returned unchanged.
    const std::size_t last = body.rfind(kEntry);
    if (last != std::string::npos)
        body.replace(last, kEntry.size(), "<div class=\"search-registry-entry-hidden");
    return body;
}

std::string withBadUtf8(std::string body)
{
    // A lone lead byte, a byte that never occurs in UTF-8, a lead byte followed
    // by an ASCII character, a cut three-byte sequence and an encoded surrogate.
    static const std::string kBad = "\xD0\xFF\xC3(\xE2\x82\xED\xA0\x80";
    // Inserting in front of a '<' leaves that tag whole, so the search for "<body" below still
    // works if it is the tag that was hit.
    const std::size_t middle = body.find('<', body.size() / 2);
    if (middle != std::string::npos)
        body.insert(middle, kBad);
    const std::size_t bodyTag = body.find("<body");
    const std::size_t afterTag = bodyTag == std::string::npos ? std::string::npos : body.find('>', bodyTag);
    body.insert(afterTag == std::string::npos ? 0 : afterTag + 1, kBad);
    return body;
}

}  // namespace

// The marker step must follow the first three: it rewrites the table ends, the heading and the
// entry class they search for. The malformed bytes come last because they may land between
// "</table>" and "<br>", where they would keep a marker from matching. A mask without these bits
// returns the page as it came.
std::string applyTransforms(std::string body, unsigned transforms, PageKind kind)
{
    if (transforms & TransformOpenRow)
        body = withOpenRow(std::move(body), kind);
    if (transforms & TransformHugeColspan)
        body = withHugeColspan(std::move(body), kind);
    if (transforms & TransformHideEntry)
        body = withHiddenEntry(std::move(body));
    if (transforms & TransformNoMarkers)
        body = withoutMarkers(std::move(body));
    if (transforms & TransformBadUtf8)
        body = withBadUtf8(std::move(body));
    return body;
}

}  // namespace portal
