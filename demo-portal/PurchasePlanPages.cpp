/*
 * Renders a purchase plan as two HTML documents: the card page, placed in the shared site frame,
 * and the print form, which is a complete document of its own. The card links to the print form by
 * the plan's guid. The print form generates the positions once and feeds them to both of its
 * tables, so their numbers, subjects and prices agree. Markup is built by appending strings, and
 * some elements are opened in one place and closed in another.
 */
#include "PurchasePlanPages.h"

#include "Catalogue.h"
#include "Layout.h"
#include "Positions.h"
#include "Text.h"

namespace portal {

namespace {

// The value goes in as markup without escaping, which lets callers pass a link. Plain text must
// already be fit for HTML.
std::string infoRow(const std::string& title, const std::string& value)
{
    return "        <div class=\"row blockInfo__section\">\n            <div class=\"col-4 section__title\">" + title +
           "</div>\n            <div class=\"col-8 section__info\">" + value + "</div>\n        </div>\n";
}

// Bit 3 of the plan's seed decides between an absolute and a relative link, so one plan keeps the
// same form on each rendering. Seed 8 gives the absolute address and seed 7 the relative path.
std::string customerLink(const Customer& c, const Plan& plan, const std::string& base)
{
    const std::string path = "/epz/organization/view/info.html?organizationCode=" + c.organisationCode;
    return (plan.seed & 8) != 0 ? base + path : path;
}

// Pads the month to two digits: month 3 of 2024 gives "03.2024".
std::string monthYear(int month, int year)
{
    return text::twoDigits(month) + "." + std::to_string(year);
}

// The positions table: a three-row heading with merged cells, a row of column
// numbers, a heading row, the positions (runs of positions share a merged
// placement date and procurement method) and a total row.
std::string positionsTable(const Plan& plan, const Customer& c, const std::vector<Position>& positions)
{
    const auto& region = catalogue::regions()[c.region];
    std::string t;
    // An estimate that saves reallocations; a longer table still grows as needed.
    t.reserve(positions.size() * 900 + 4096);
    t += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" class=\"positions\">\n";
    // Three cells before the contract block, ten columns inside it and one after make the 14
    // columns that the rows below must fill.
    t += "<tr>\n<td rowspan=\"3\">Порядковый номер</td>\n<td rowspan=\"3\">Код по ОКВЭД2</td>\n<td rowspan=\"3\">Код "
         "по ОКПД2</td>\n"
         "<td colspan=\"10\">Условия договора</td>\n<td rowspan=\"3\">Способ закупки</td>\n</tr>\n";
    // Splits the ten contract columns as 1 + 1 + 2 + 1 + 2 + 1 + 2. The three pairs get their six
    // names in the next row, and the single cells span both rows.
    t += "<tr>\n<td rowspan=\"2\">Предмет договора</td>\n<td rowspan=\"2\">Минимально необходимые требования, "
         "предъявляемые к закупаемым "
         "товарам (работам, услугам)</td>\n<td colspan=\"2\">Единица измерения</td>\n<td rowspan=\"2\">Сведения о "
         "количестве "
         "(объеме)</td>\n<td colspan=\"2\">Регион поставки товаров (выполнения работ, оказания услуг)</td>\n<td "
         "rowspan=\"2\">Сведения о "
         "начальной (максимальной) цене договора (цене лота)</td>\n<td colspan=\"2\">График осуществления процедур "
         "закупки</td>\n</tr>\n";
    t += "<tr>\n<td>код по ОКЕИ</td>\n<td>наименование</td>\n<td>код по "
         "ОКАТО</td>\n<td>наименование</td>\n<td>планируемая дата или "
         "период размещения извещения о закупке (месяц, год)</td>\n<td>срок исполнения договора (месяц, "
         "год)</td>\n</tr>\n";
    t += "<tr>";
    for (int i = 1; i <= 14; ++i)
        t += "<td align=\"center\">" + std::to_string(i) + "</td>";
    t += "</tr>\n";
    t += "<tr>\n<td colspan=\"14\" class=\"section\"><b>Закупки, планируемые к осуществлению в " +
         std::to_string(plan.year) + " году</b></td>\n</tr>\n";

    // Summed in kopecks, so no rounding builds up before the total is printed.
    long long total = 0;
    std::size_t i = 0;
    while (i < positions.size()) {
        // A run of up to three positions shares the placement date and the method in merged cells.
        std::size_t run = 1;
        // Runs start at positions 2, 7, 12 and so on. Position 2 gives a run of 2 and position 7 a
        // run of 3, and the number of positions left caps it, so a rowspan never reaches past the
        // last position into the total row.
        if ((positions[i].number % 5) == 2)
            run = std::min<std::size_t>(positions.size() - i, 2 + static_cast<std::size_t>(positions[i].number % 2));
        // The first position supplies the placement date and method for its whole run; those of
        // the others are not printed. Each row keeps its own end month.
        const Position& lead = positions[i];
        for (std::size_t k = 0; k < run; ++k) {
            const Position& p = positions[i + k];
            // positionsOf() puts the main item first in the list, so front() is valid. Further
            // items would not be shown here.
            const catalogue::Item& item = *p.items.front();
            total += p.amountKopecks;
            t += "<tr>\n";
            t += "<td>" + std::to_string(p.number) + "</td>\n";
            t += "<td>" + item.okved + "</td>\n";
            t += "<td>" + item.okpd + "</td>\n";
            std::string subject = p.subject;
            // Positions 3, 10, 17 and so on carry the classification name on a second line, so a
            // subject cell can contain a line break in its source.
            if (p.number % 7 == 3)
                subject += "\r\n(" + item.okpdName + ")";
            t += "<td>" + subject + "</td>\n";
            t += "<td>" +
                 std::string(p.number % 4 == 0 ? "В соответствии с техническим заданием"
                                               : "Согласно документации о закупке") +
                 "</td>\n";
            // An item without a unit code gets one cell across both unit columns, which keeps the
            // row at 14 columns.
            if (item.unitCode.empty())
                t += "<td colspan=\"2\">" + item.unit + "</td>\n";
            else
                t += "<td>" + item.unitCode + "</td>\n<td>" + item.unit + "</td>\n";
            t += "<td>" + p.quantity + "</td>\n";
            t += "<td>" + region.okato + "</td>\n";
            t += "<td>" + region.name + "</td>\n";
            t += "<td>" + text::money(p.amountKopecks) + (p.currencySuffix ? " Российский рубль" : "") + "</td>\n";
            // The first row of a run writes all three closing cells. Later rows write only the end
            // month, because the rowspans above already fill the columns on either side of it.
            if (k == 0) {
                // A run of one gets no rowspan attribute at all.
                const std::string span = run > 1 ? " rowspan=\"" + std::to_string(run) + "\"" : "";
                t += "<td" + span + ">" + monthYear(lead.placementMonth, plan.year) + "</td>\n";
                t += "<td>" + monthYear(p.endMonth, plan.year) + "</td>\n";
                t += "<td" + span + ">" + lead.method + "</td>\n";
            } else {
                t += "<td>" + monthYear(p.endMonth, plan.year) + "</td>\n";
            }
            t += "</tr>\n";
        }
        // Moves past the whole run, so each position is printed and added to the total exactly
        // once.
        i += run;
    }
    // The label covers ten columns, which puts the sum in column 11 under the prices, and the last
    // cell fills the remaining three.
    t += "<tr>\n<td colspan=\"10\" align=\"right\"><b>Итого по плану закупки</b></td>\n<td><b>" + text::money(total) +
         " Российский рубль</b></td>\n<td colspan=\"3\">&nbsp;</td>\n</tr>\n";
    // The table is still open here; renderPurchasePlanPrintForm() appends the closing tag.
    return t;
}

// Lists the positions flagged for small business under the same numbers as in the main table, so
// the numbering may have gaps. Unlike positionsTable(), it closes its own table and writes the
// currency after each price, whatever currencySuffix says.
std::string smallBusinessTable(const std::vector<Position>& positions)
{
    std::string t;
    t += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" class=\"smb\">\n";
    t += "<tr><th>Порядковый номер</th><th>Предмет договора</th><th>Код по ОКПД2</th><th>Сведения о начальной "
         "(максимальной) цене "
         "договора (цене лота)</th></tr>\n";
    bool any = false;
    for (const Position& p : positions) {
        if (!p.smallBusiness)
            continue;
        any = true;
        t += "<tr><td>" + std::to_string(p.number) + "</td><td>" + p.subject + "</td><td>" + p.items.front()->okpd +
             "</td><td>" + text::money(p.amountKopecks) + " Российский рубль</td></tr>\n";
    }
    // With no flagged position the table still gets one row, spanning its four columns, that says
    // so.
    if (!any)
        t += "<tr><td colspan=\"4\">Закупки у субъектов малого и среднего предпринимательства не "
             "планируются</td></tr>\n";
    t += "</table>\n";
    return t;
}

}  // namespace

std::string renderPurchasePlanPage(const World& world, const Plan& plan, const std::string& base)
{
    const Customer& c = world.customerOf(plan);
    const std::string year = std::to_string(plan.year);
    // The ampersand is written as an entity because the string is placed straight into an href
    // attribute.
    const std::string self =
        "/epz/orderplan/purchase-plan/card/common-info.html?guid=" + plan.guid + "&amp;regNumber=" + plan.number;
    const std::string link = customerLink(c, plan, base);

    std::string p;
    // These two wrappers stay open around the header, tabs and container, and are closed together
    // with the container at the end of the body.
    p += "<div class=\"cardWrapper outerWrapper\">\n<div class=\"wrapper\">\n";
    p += "<div class=\"cardHeaderBlock\">\n    <div class=\"cardMainInfo row\">\n";
    p += "        <div class=\"sectionMainInfo borderRight col-6\">\n";
    p += "            <div class=\"cardMainInfo__title d-flex\">223-ФЗ<span class=\"cardMainInfo__title_type\">План "
         "закупки товаров, работ, "
         "услуг</span></div>\n";
    p += "            <span class=\"cardMainInfo__purchaseLink distancedText\">№ " + plan.number + "</span>\n";
    // The short name is escaped here, while the link is already in a form that suits the
    // attribute.
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Заказчик</span><span "
         "class=\"cardMainInfo__content\"><a href=\"" +
         link + "\" target=\"_blank\">" + text::htmlEscape(c.shortName) + "</a></span></div>\n";
    p += "        </div>\n";
    p += "        <div class=\"sectionMainInfo col-6\">\n";
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Размещено</span><span "
         "class=\"cardMainInfo__content\">" +
         plan.published + "</span></div>\n";
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Обновлено</span><span "
         "class=\"cardMainInfo__content\">" +
         plan.modified + "</span></div>\n";
    p += "        </div>\n    </div>\n</div>\n";
    p += "<div class=\"tabsNav d-flex align-items-end\">\n";
    p += "    <a href=\"" + self + "\" class=\"tabsNav__item tabsNav__item_active\">ОБЩАЯ ИНФОРМАЦИЯ</a>\n";
    // The server has no page kind for this tab or the two after it, so they answer 404 unless a
    // fixture supplies the exact address.
    p += "    <a href=\"/epz/orderplan/purchase-plan/card/positions.html?guid=" + plan.guid +
         "\" class=\"tabsNav__item\">ПОЗИЦИИ ПЛАНА</a>\n";
    p += "    <a href=\"/epz/orderplan/purchase-plan/card/documents.html?guid=" + plan.guid +
         "\" class=\"tabsNav__item\">ДОКУМЕНТЫ</a>\n";
    p += "    <a href=\"/epz/orderplan/purchase-plan/card/journal.html?guid=" + plan.guid +
         "\" class=\"tabsNav__item\">ЖУРНАЛ СОБЫТИЙ</a>\n";
    p += "</div>\n";
    p += "<div class=\"container\">\n    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Общие "
         "сведения о плане закупки</h2>\n";
    p += infoRow("Реестровый номер плана закупки", plan.number);
    // The planning period is the full calendar year of the plan.
    p += infoRow("Период планирования", "с 01.01." + year + " по 31.12." + year);
    p += infoRow("Статус размещения", plan.status);
    p += infoRow("Версия плана", std::to_string(plan.version));
    p += infoRow("Дата размещения текущей редакции", plan.modified);
    p += infoRow("Вид плана", plan.structured ? "Структурированный" : "Неструктурированный");
    // The path and the guid parameter must match what the server's routing expects for the print
    // form.
    p += infoRow("Печатная форма", "<a href=\"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=" + plan.guid +
                                       "\" target=\"_blank\" class=\"printForm\">Просмотреть</a>");
    p += "    </div>\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Сведения о заказчике</h2>\n";
    p += infoRow("Наименование организации", text::quotesAs(c.fullName, "&quot;"));
    p += infoRow("ИНН / КПП", c.inn + " / " + c.kpp);
    p += infoRow("Место нахождения", c.address);
    p += infoRow("Контактный телефон", c.phone);
    p += "    </div>\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Дополнительная информация</h2>\n";
    p += "        <div class=\"blockInfo__text\">Изменения в план закупки внесены в связи с уточнением потребности "
         "&laquo;" +
         std::string("по итогам исполнения договоров") + "&raquo; заказчика.</div>\n    </div>\n";
    p += "</div>\n</div>\n</div>\n";

    Frame frame;
    frame.title = "План закупки № " + plan.number;
    // The last breadcrumb is the current page and has an empty link.
    frame.breadcrumbs = {{"Планирование", "/epz/orderplan/search/results.html"}, {"План закупки № " + plan.number, ""}};
    frame.bodyClass = "page page_card";
    return renderDocument(frame, p);
}

// Builds the whole document, head and styles included, without renderDocument(), so the site frame
// does not appear in it.
std::string renderPurchasePlanPrintForm(const World& world, const Plan& plan)
{
    const Customer& c = world.customerOf(plan);
    const auto& region = catalogue::regions()[c.region];
    // Generated once and passed to both tables. A second call would give the same list, since it
    // depends only on the plan.
    const std::vector<Position> positions = positionsOf(plan);
    const std::string year = std::to_string(plan.year);

    std::string f;
    f.reserve(positions.size() * 1100 + 8192);
    f += "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";
    f += "<title>Печатная форма плана закупки</title>\n";
    f += "<style type=\"text/css\">\nbody { font-family: \"Times New Roman\", serif; font-size: 10pt; }\n"
         "table { border-collapse: collapse; }\ntd, th { border: 1px solid #000; padding: 2px 4px; vertical-align: "
         "top; }\n"
         ".title { text-align: center; font-weight: bold; }\n.info td { border: none; }\n</style>\n";
    f += "</head>\n<body>\n<div class=\"printForm\">\n";
    f += "<p class=\"title\">ПЛАН ЗАКУПКИ ТОВАРОВ (РАБОТ, УСЛУГ)<br>на " + year + " год (на период с 01.01." + year +
         " по 31.12." + year + ")</p>\n";
    f += "<table class=\"info\" width=\"100%\">\n";
    f +=
        "<tr><td width=\"35%\">Наименование заказчика</td><td>" + text::quotesAs(c.fullName, "&quot;") + "</td></tr>\n";
    f += "<tr><td>Адрес местонахождения заказчика</td><td>" + c.address + "</td></tr>\n";
    f += "<tr><td>Телефон заказчика</td><td>" + c.phone + "</td></tr>\n";
    f += "<tr><td>Электронная почта заказчика</td><td>" + c.email + "</td></tr>\n";
    f += "<tr><td>ИНН</td><td>" + c.inn + "</td></tr>\n";
    f += "<tr><td>КПП</td><td>" + c.kpp + "</td></tr>\n";
    f += "<tr><td>ОКАТО</td><td>" + region.okato + "</td></tr>\n";
    f += "</table><br><br>\n";
    f += positionsTable(plan, c, positions);
    // Closes the table that positionsTable() left open.
    f += "</table>\n<br>\n";
    f += "<p class=\"title\">Перечень товаров, работ, услуг, закупка которых осуществляется у субъектов малого и "
         "среднего "
         "предпринимательства</p>\n";
    f += "<h3 class=\"section\">Участие субъектов малого и среднего предпринимательства в закупках</h3>\n";
    f += smallBusinessTable(positions);
    f += "<br>\n<p>Годовой объем закупок, которые планируется осуществить по результатам закупки, участниками которой "
         "являются только "
         "субъекты малого и среднего предпринимательства: " +
         text::money(0) + " Российский рубль</p>\n";
    f += "<p>" + c.contact + "<br>(Ф.И.О., должность руководителя (уполномоченного лица) заказчика)</p>\n";
    f += "<p>Дата утверждения: " + plan.published + "</p>\n";
    f += "</div>\n</body>\n</html>\n";
    return f;
}

}  // namespace portal
