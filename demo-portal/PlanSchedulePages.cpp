/*
 * Renders two HTML views of one plan-schedule: a card placed in the site's frame, and a print form
 * that is a document of its own. The card is assembled from string pieces and handed to
 * renderDocument, while the print form is built from top to bottom and returned directly. Its rows
 * come from positionsOf, and the loop that writes them also sums the amounts behind the total and
 * the budget split below. Whichever function or constant writes a row of the positions table, it
 * has to fill the same thirteen columns.
 */
#include "PlanSchedulePages.h"

#include "Catalogue.h"
#include "Layout.h"
#include "Positions.h"
#include "Rng.h"
#include "Text.h"

namespace portal {

namespace {

// The value is inserted as HTML, which lets callers pass a whole link, as the print form and
// customer name entries do. Plain text must therefore arrive already encoded.
std::string section(const std::string& title, const std::string& value)
{
    return "        <section class=\"blockInfo__section section\">\n            <span class=\"section__title\">" +
           title + "</span>\n            <span class=\"section__info\">" + value + "</span>\n        </section>\n";
}

// Identification code of a purchase: year, customer, position number, budget type.
std::string purchaseCode(const Customer& c, const Plan& plan, int number)
{
    std::string n = std::to_string(number);
    // Pads to at least four digits: 7 becomes "0007", while 12345 stays at five and makes the code
    // one character longer.
    while (n.size() < 4)
        n.insert(n.begin(), '0');
    // For 2025 and position 12 this gives "25", the INN, the KPP and then "000120000000244". With
    // a ten-digit INN and a nine-digit KPP that is 36 characters. The groups after the number are
    // constant, so codes within one plan differ only by position number.
    return std::to_string(plan.year % 100) + c.inn + c.kpp + "0" + n + "0000" + "000" + "244";
}

// Three rows joined by spans. The first spans 1+1+3+1+5+1+1 = 13 columns; the second splits the 3
// into 2+1 and the 5 into 1+4; the third names the 2 and the 4. Changing a column means adjusting
// the spans here, kRepeatedHeading, positionRow, the numbering row and the total rows together.
const char* const kHeadingRows =
    "<tr>\n<td rowspan=\"3\">№ п/п</td>\n<td rowspan=\"3\">Идентификационный код закупки</td>\n<td "
    "colspan=\"3\">Объект закупки</td>\n"
    "<td rowspan=\"3\">Планируемый год размещения извещения об осуществлении закупки, направления приглашения принять "
    "участие в "
    "определении поставщика (подрядчика, исполнителя), заключения контракта с единственным поставщиком (подрядчиком, "
    "исполнителем)</td>\n<td colspan=\"5\">Объем финансового обеспечения, рублей</td>\n<td rowspan=\"3\">Сроки "
    "(периодичность) "
    "осуществления планируемых закупок</td>\n<td rowspan=\"3\">Информация о проведении обязательного общественного "
    "обсуждения "
    "закупки</td>\n</tr>\n"
    "<tr>\n<td colspan=\"2\">Товар, работа, услуга по Общероссийскому классификатору продукции по видам экономической "
    "деятельности ОК "
    "034-2014 (КПЕС 2008) (ОКПД2)</td>\n<td rowspan=\"2\">Наименование объекта закупки</td>\n<td "
    "rowspan=\"2\">всего</td>\n"
    "<td colspan=\"4\">в том числе планируемые платежи</td>\n</tr>\n"
    "<tr>\n<td>код</td>\n<td>наименование</td>\n<td>на текущий финансовый год</td>\n<td>на первый год планового "
    "периода</td>\n"
    "<td>на второй год планового периода</td>\n<td>на последующие годы</td>\n</tr>\n";

// A repeated heading, as print forms repeat it on every printed page.
const char* const kRepeatedHeading =
    "<tr class=\"repeat\">\n<td>№ п/п</td><td>Идентификационный код "
    "закупки</td><td>код</td><td>наименование</td><td>Наименование "
    "объекта закупки</td><td>Год</td><td>всего</td><td>текущий год</td><td>первый год</td><td>второй "
    "год</td><td>последующие "
    "годы</td><td>Сроки</td><td>Обсуждение</td>\n</tr>\n";

// Puts the codes of all items into one cell, separated by line breaks. nameCell walks the same
// items in the same order, so the n-th code belongs to the n-th name.
std::string codeCell(const Position& p)
{
    std::string cell;
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        if (i > 0)
            cell += "<br>";
        cell += p.items[i]->okpd;
    }
    // The optional break and no-break space follow the last code, so splitting the cell at its
    // breaks can yield a final piece that holds no code. With both flags set the cell ends in a
    // break and then the space.
    if (p.codeTrailingBreak)
        cell += "<br>";
    if (p.codeNoBreakSpace)
        cell += "&nbsp;";
    return cell;
}

std::string nameCell(const Position& p)
{
    std::string cell;
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        // Even positions get a CR LF after the break and odd ones do not: items A and B share one
        // source line in position 3 but take two in position 4. A browser shows both alike, but
        // code reading the raw text sees the difference.
        if (i > 0)
            cell += (p.number % 2 == 0) ? "<br>\r\n" : "<br>";
        cell += p.items[i]->okpdName;
    }
    return cell;
}

std::string positionRow(const Customer& c, const Plan& plan, const Position& p)
{
    std::string r;
    r += "<tr>\n";
    r += "<td>" + std::to_string(p.number) + "</td>\n";
    r += "<td>" + purchaseCode(c, plan, p.number) + "</td>\n";
    r += "<td>" + codeCell(p) + "</td>\n";
    r += "<td>" + nameCell(p) + "</td>\n";
    r += "<td>" + p.subject + "</td>\n";
    r += "<td>" + std::to_string(p.placementYear) + "</td>\n";
    // The whole amount falls in the current year, so the same text fills the total and the first
    // payment column, and the three later columns stay at zero.
    const std::string amount = text::money(p.amountKopecks);
    r += "<td>" + amount + "</td>\n<td>" + amount + "</td>\n<td>0.00</td>\n<td>0.00</td>\n<td>0.00</td>\n";
    // Both months are paired with plan.year, whereas the year column above shows p.placementYear.
    r += "<td>Срок осуществления закупки с " + text::twoDigits(p.placementMonth) + "." + std::to_string(plan.year) +
         " по " + text::twoDigits(p.endMonth) + "." + std::to_string(plan.year) + "</td>\n";
    r += "<td>Нет</td>\n";
    r += "</tr>\n";
    return r;
}

}  // namespace

std::string renderPlanSchedulePage(const World& world, const Plan& plan, const std::string& base)
{
    const Customer& c = world.customerOf(plan);
    const std::string year = std::to_string(plan.year);
    const std::string customerPath = "/epz/organization/view/info.html?organizationCode=" + c.organisationCode;
    // Bit 3 of the seed picks the link form, so a given plan keeps the same one: seed 12 has the
    // bit and gets an absolute link, seed 5 lacks it and gets a path. The path starts with a
    // slash, so base should not end with one.
    const std::string customerLink = (plan.seed & 8) != 0 ? base + customerPath : customerPath;

    std::string p;
    p += "<div class=\"cardWrapper outerWrapper\">\n<div class=\"wrapper\">\n";
    p += "<div class=\"cardHeaderBlock\">\n    <div class=\"cardMainInfo row\">\n";
    p += "        <div class=\"sectionMainInfo borderRight col-6\">\n";
    p += "            <div class=\"cardMainInfo__title d-flex\">44-ФЗ<span "
         "class=\"cardMainInfo__title_type\">План-график закупок</span></div>\n";
    p += "            <span class=\"cardMainInfo__purchaseLink distancedText\">№ " + plan.number + "</span>\n";
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Статус</span><span "
         "class=\"cardMainInfo__content\">" +
         plan.status + "</span></div>\n";
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Версия</span><span "
         "class=\"cardMainInfo__content\">" +
         std::to_string(plan.version) + "</span></div>\n";
    p += "        </div>\n";
    p += "        <div class=\"sectionMainInfo col-6\">\n";
    // The header repeats the planning years with the same label as the details below.
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Финансовый год "
         "планирования</span><span "
         "class=\"cardMainInfo__content\">" +
         year + " - " + std::to_string(plan.year + 2) + "</span></div>\n";
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Размещено</span><span "
         "class=\"cardMainInfo__content\">" +
         plan.published + "</span></div>\n";
    p += "            <div class=\"cardMainInfo__section\"><span class=\"cardMainInfo__title\">Обновлено</span><span "
         "class=\"cardMainInfo__content\">" +
         plan.modified + "</span></div>\n";
    p += "        </div>\n    </div>\n</div>\n";
    p += "<div class=\"tabsNav d-flex align-items-end\">\n";
    p += "    <a href=\"/epz/orderplan/pg2020/general-info.html?plan-number=" + plan.number +
         "\" class=\"tabsNav__item tabsNav__item_active\">ОБЩАЯ ИНФОРМАЦИЯ</a>\n";
    p += "    <a href=\"/epz/orderplan/pg2020/position-info.html?plan-number=" + plan.number +
         "\" class=\"tabsNav__item\">ПОЗИЦИИ</a>\n";
    p += "    <a href=\"/epz/orderplan/pg2020/documents.html?plan-number=" + plan.number +
         "\" class=\"tabsNav__item\">ДОКУМЕНТЫ</a>\n";
    p += "    <a href=\"/epz/orderplan/pg2020/event-journal.html?plan-number=" + plan.number +
         "\" class=\"tabsNav__item\">ЖУРНАЛ СОБЫТИЙ</a>\n";
    p += "</div>\n";
    p += "<div class=\"container\">\n    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Сведения о "
         "плане-графике</h2>\n";
    // Holds the single year, "2025", where the header shows "2025 - 2027" under the same label.
    // Code that looks up the label gets a different value depending on which occurrence it takes.
    p += section("Финансовый год планирования", year);
    p += section("Плановый период", std::to_string(plan.year + 1) + " - " + std::to_string(plan.year + 2));
    // Takes plan.modified, the date the header shows as "Обновлено", and not plan.published.
    p += section("Дата размещения текущей версии", plan.modified);
    p += section("Вид плана-графика", plan.structured ? "Структурированный" : "Неструктурированный");
    // The print form is addressed by printFormId, while the tabs above use the plan number; the
    // two are separate fields.
    p += section("Печатная форма", "<a href=\"/epz/orderplan/os/printForm/view.html?printFormId=" + plan.printFormId +
                                       "\" target=\"_blank\">Просмотреть</a>");
    p += "    </div>\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Информация о заказчике</h2>\n";
    // Quotes in the name are requested as the numeric reference here and as the named one in the
    // print form. Both display as the same character but differ in the page source.
    p += section("Наименование Заказчика",
                 "<a href=\"" + customerLink + "\" target=\"_blank\">" + text::quotesAs(c.fullName, "&#034;") + "</a>");
    p += section("ИНН заказчика", c.inn);
    p += section("КПП заказчика", c.kpp);
    p += section("Место нахождения", c.address);
    p += "    </div>\n";
    p += "</div>\n</div>\n</div>\n";

    Frame frame;
    frame.title = "План-график закупок № " + plan.number;
    // The empty link makes renderDocument show the last entry as the current page.
    frame.breadcrumbs = {{"Планирование", "/epz/orderplan/search/results.html"}, {"План-график № " + plan.number, ""}};
    frame.bodyClass = "page page_card";
    return renderDocument(frame, p);
}

std::string renderPlanSchedulePrintForm(const World& world, const Plan& plan)
{
    const Customer& c = world.customerOf(plan);
    const auto& region = catalogue::regions()[c.region];
    // Fetched once, so the row loop and the total work on the same list.
    const std::vector<Position> positions = positionsOf(plan);
    const std::string year = std::to_string(plan.year);

    std::string f;
    f.reserve(positions.size() * 1300 + 8192);
    f += "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";
    f += "<title>Печатная форма плана-графика закупок</title>\n";
    f += "<style type=\"text/css\">\nbody { font-family: \"Times New Roman\", serif; font-size: 9pt; }\n"
         "table { border-collapse: collapse; }\n.positions td { border: 1px solid #000; padding: 2px; vertical-align: "
         "top; }\n"
         ".repeat td { font-weight: bold; }\n</style>\n";
    f += "</head>\n<body>\n<div class=\"print-form\">\n";
    f += "<p align=\"center\"><b>ПЛАН-ГРАФИК<br>закупок товаров, работ, услуг на " + year +
         " финансовый год<br>и на плановый период " + std::to_string(plan.year + 1) + " и " +
         std::to_string(plan.year + 2) + " годов</b></p>\n";
    f += "<table class=\"info\" width=\"100%\">\n";
    f += "<tr><td width=\"40%\"></td><td></td><td width=\"10%\">Коды</td></tr>\n";
    // substr starts at 0, so a string shorter than eight characters is used whole and does not
    // throw.
    f += "<tr><td>Наименование заказчика</td><td>" + text::quotesAs(c.fullName, "&quot;") + "</td><td>по ОКПО " +
         c.ogrn.substr(0, 8) + "</td></tr>\n";
    f += "<tr><td></td><td></td><td>ИНН " + c.inn + "</td></tr>\n";
    f += "<tr><td></td><td></td><td>КПП " + c.kpp + "</td></tr>\n";
    f += "<tr><td>Место нахождения (адрес), телефон, адрес электронной почты</td><td>" + c.address + ", " + c.phone +
         ", " + c.email + "</td><td>по ОКТМО " + region.okato.substr(0, 8) + "</td></tr>\n";
    f += "</table><br>\n";
    f += "<table class=\"info\" width=\"100%\">\n";
    // Version 1 prints "базовый" with 0, version 3 prints "измененный" with 2. The std::string
    // wrapper is needed because two string literals cannot be joined with a plus.
    f += "<tr><td width=\"40%\">Вид документа (базовый (0), измененный (порядковый код изменения))</td><td>" +
         std::string(plan.version > 1 ? "измененный" : "базовый") + "</td><td>" + std::to_string(plan.version - 1) +
         "</td></tr>\n";
    f += "<tr><td>Единица измерения</td><td>рубль</td><td>по ОКЕИ 383</td></tr>\n";
    // Second table end before the positions table. The header file locates that table by this
    // count, so another table ended this way above would shift it.
    f += "</table><br>\n";
    f += "<table class=\"positions\" width=\"100%\">\n<thead>\n";
    f += kHeadingRows;
    f += "<tr>";
    for (int i = 1; i <= 13; ++i)
        f += "<td align=\"center\">" + std::to_string(i) + "</td>";
    f += "</tr>\n</thead>\n<tbody>\n";
    long long total = 0;
    for (const Position& p : positions) {
        // Repeats the heading before positions 101, 201 and so on. Position 1 is left out because
        // the full heading stands right above it.
        if (p.number > 1 && p.number % 100 == 1)
            f += kRepeatedHeading;
        f += positionRow(c, plan, p);
        // Summed in whole kopecks, so no rounding builds up. Without positions the total rows are
        // still written, for a sum of zero.
        total += p.amountKopecks;
    }
    const std::string sum = text::money(total);
    f += "<tr>\n<td colspan=\"6\" align=\"right\">Всего для осуществления закупок</td>\n<td>" + sum + "</td>\n<td>" +
         sum + "</td>\n<td>0.00</td>\n<td>0.00</td>\n<td>0.00</td>\n<td colspan=\"2\"></td>\n</tr>\n";
    // The seed comes from the plan alone, so the split does not depend on the request.
    Rng rng(plan.seed ^ 0xB0DCE5ull);
    const auto& codes = catalogue::budgetCodes();
    const int parts = rng.between(1, 3);
    long long left = total;
    for (int i = 0; i < parts; ++i) {
        // Each part takes half of what is left and the last takes the rest, so the parts add up
        // exactly despite integer division. For 1001 kopecks in three parts: 500, 250, 251. A
        // single part gets the whole total.
        const long long share = i + 1 == parts ? left : left / 2;
        left -= share;
        const std::string value = text::money(share);
        // Codes are taken from the start of the list, which needs an entry for each index below
        // parts.
        f += "<tr>\n<td colspan=\"6\" align=\"right\">в том числе по коду бюджетной классификации " +
             codes[static_cast<std::size_t>(i)] + "</td>\n<td>" + value + "</td>\n<td>" + value +
             "</td>\n<td>0.00</td>\n<td>0.00</td>\n<td>0.00</td>\n<td colspan=\"2\"></td>\n</tr>\n";
    }
    f += "</tbody>\n</table><br>\n";
    f += "<p>Ответственный исполнитель: " + c.contact + ", тел. " + c.phone + "</p>\n";
    // Uses plan.published, which the card shows as "Размещено".
    f += "<p>Дата утверждения: " + plan.published + "</p>\n";
    f += "</div>\n</body>\n</html>\n";
    return f;
}

}  // namespace portal
