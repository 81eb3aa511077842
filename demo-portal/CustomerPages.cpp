/*
 * Builds the HTML of two pages about one customer: the organisation's page, and the registration
 * card that it links to by cardId. Each page is put together from top to bottom in one string,
 * with labelled values going through two small helpers. The finished body then goes to
 * renderDocument with a Frame holding the title, breadcrumbs and body class. Nothing is kept
 * between calls, so a page depends on the customer passed in, the catalogue's regions and, for the
 * first page, the base address.
 */
#include "CustomerPages.h"

#include "Catalogue.h"
#include "Layout.h"
#include "Text.h"

namespace portal {

namespace {

// The value is inserted as HTML, which is what lets callers pass a whole link; plain text must
// already be fit for HTML when it arrives.
std::string section(const std::string& title, const std::string& value)
{
    return "        <section class=\"blockInfo__section section\">\n            <span class=\"section__title\">" +
           title + "</span>\n            <span class=\"section__info\">" + value + "</span>\n        </section>\n";
}

// Pairs a label with a value as section does, but in div elements, so the label is followed by a
// closing div and not a closing span. Whoever reads the card has to look for the right one of the
// two.
std::string bodyBlock(const std::string& title, const std::string& value)
{
    return "        <div class=\"registry-entry__body-block\">\n            <div "
           "class=\"registry-entry__body-title\">" +
           title + "</div>\n            <div class=\"registry-entry__body-value\">" + value +
           "</div>\n        </div>\n";
}

}  // namespace

std::string renderCustomerPage(const Customer& c, const std::string& base)
{
    const std::string cardPath = "/epz/organization/view/card.html?cardId=" + c.cardId;
    // The path begins with a slash, so base must end without one. Customers differ in this flag,
    // which gives both relative and absolute links.
    const std::string cardLink = c.absoluteCardLink ? base + cardPath : cardPath;
    // The region is stored as a position in the catalogue's list, not as a name, and has to lie
    // within that list.
    const auto& region = catalogue::regions()[c.region];

    std::string p;
    p += "<div class=\"cardWrapper outerWrapper\">\n<div class=\"wrapper\">\n";
    p += "<div class=\"cardHeaderBlock\">\n    <div class=\"cardMainInfo\">\n";
    p += "        <div class=\"cardMainInfo__title\">Сведения об организации</div>\n";
    p += "        <div class=\"cardMainInfo__purchaseLink\">" + text::guillemets(c.fullName) + "</div>\n";
    p += "    </div>\n</div>\n";
    p += "<div class=\"tabsNav d-flex align-items-end\">\n";
    p += "    <a href=\"/epz/organization/view/info.html?organizationCode=" + c.organisationCode +
         "\" class=\"tabsNav__item tabsNav__item_active\">СВЕДЕНИЯ ОБ ОРГАНИЗАЦИИ</a>\n";
    p += "    <a href=\"/epz/organization/view/plans.html?organizationCode=" + c.organisationCode +
         "\" class=\"tabsNav__item\">ПЛАНЫ</a>\n";
    p += "    <a href=\"/epz/organization/view/documents.html?organizationCode=" + c.organisationCode +
         "\" class=\"tabsNav__item\">ДОКУМЕНТЫ</a>\n";
    p += "</div>\n";
    p += "<div class=\"container\">\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Общая информация</h2>\n";
    p += section("Полное наименование", text::guillemets(c.fullName));
    // The short name gets its quotes as HTML entities while the full name above goes through
    // guillemets, so one page holds two ways of quoting.
    p += section("Сокращенное наименование", text::quotesAs(c.shortName, "&quot;"));
    p += section("Код организации", c.organisationCode);
    p += section("Субъект Российской Федерации", region.name);
    p += "    </div>\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ</h2>\n";
    p += section("Регистрационные данные",
                 "<a href=\"" + cardLink + "\" target=\"_blank\">Просмотреть учетную карточку</a>");
    p += section("Дата регистрации", "15.03.2014");
    p += "    </div>\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Полномочия организации</h2>\n";
    p += "        <ul class=\"blockInfo__list\"><li>Заказчик</li><li>Организация, осуществляющая закупки в "
         "соответствии с частью 5 статьи 15</li></ul>\n";
    p += "    </div>\n";
    // Closes the container, the wrapper and the cardWrapper, in that order. A div opened above
    // must be closed before this point, or the rest of the document ends up nested inside it.
    p += "</div>\n</div>\n</div>\n";

    Frame frame;
    frame.title = "Сведения об организации";
    // The last crumb stands for the page itself and so has an empty address.
    frame.breadcrumbs = {{"Реестр организаций", "/epz/organization/search/results.html"},
                         {"Сведения об организации", ""}};
    frame.bodyClass = "page page_card";
    return renderDocument(frame, p);
}

// Needs no base address, since its links are root-relative or mailto. Registration numbers use
// bodyBlock and contact details use section; swapping the helpers changes the closing tag after
// each label, which CustomerPages.h lists as part of the card's form.
std::string renderCustomerCard(const Customer& c)
{
    std::string p;
    p += "<div class=\"cardWrapper outerWrapper\">\n<div class=\"wrapper\">\n";
    p += "<div class=\"cardHeaderBlock\">\n    <div class=\"cardMainInfo\">\n";
    p += "        <div class=\"cardMainInfo__title\">Учетная карточка организации</div>\n";
    // The customer page passes this same name through guillemets, so comparing the name across the
    // two pages means evening out the quotes first.
    p += "        <div class=\"cardMainInfo__purchaseLink\">" + text::quotesAs(c.fullName, "&quot;") + "</div>\n";
    p += "    </div>\n</div>\n";
    p += "<div class=\"container\">\n";
    p += "    <div class=\"blockInfo registry-entry__body\">\n        <h2 class=\"blockInfo__title\">Регистрационные "
         "данные</h2>\n";
    p += bodyBlock("ИНН", c.inn);
    p += bodyBlock("КПП", c.kpp);
    p += bodyBlock("ОГРН", c.ogrn);
    p += bodyBlock("Дата постановки на учет", "15.03.2014");
    p += "    </div>\n";
    p += "    <div class=\"blockInfo\">\n        <h2 class=\"blockInfo__title\">Контактная информация</h2>\n";
    p += section("Почтовый адрес", c.address);
    p += section("Контактное лицо", c.contact);
    p += section("Телефон", c.phone);
    p += section("Факс", "-");
    // The address appears twice, in the link and as its text, so a tag stands between the start of
    // the value and the visible address.
    p += section("Контактный адрес электронной почты", "<a href=\"mailto:" + c.email + "\">" + c.email + "</a>");
    p += "    </div>\n";
    p += "</div>\n</div>\n</div>\n";

    Frame frame;
    frame.title = "Учетная карточка организации";
    frame.breadcrumbs = {{"Реестр организаций", "/epz/organization/search/results.html"}, {"Учетная карточка", ""}};
    frame.bodyClass = "page page_card";
    return renderDocument(frame, p);
}

}  // namespace portal
