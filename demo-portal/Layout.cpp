/*
 * Wraps page content in the site's common HTML frame. The frame is held as two string constants,
 * one ending inside the open breadcrumb list and the other starting with the tags that close the
 * main block, and renderDocument writes the markup that joins them. Data runs one way: the title
 * and body class go into the first constant, then the breadcrumbs, the content and the second
 * constant are appended in document order. Nothing is kept between calls. Only the title is
 * escaped here, so breadcrumbs, body class and content must arrive as finished HTML.
 */
#include "Layout.h"

#include "Text.h"

namespace portal {

namespace {

// renderDocument fills the two placeholders, {title} and {bodyClass}, by exact text replacement.
// The other braces belong to the inline scripts and stay as they are, so this text would not work
// as a format string. It stops with the breadcrumb list and the two div elements around it still
// open, and anything added at the end must leave those three open. The "Планирование" menu item
// carries menu__item_current as fixed text, so it is shown as current whatever the Frame holds.
const char* const kHead = R"html(<!DOCTYPE html>
<html lang="ru">
<head>
    <meta charset="UTF-8">
    <meta http-equiv="X-UA-Compatible" content="IE=edge">
    <meta name="viewport" content="width=device-width, initial-scale=1, shrink-to-fit=no">
    <meta name="description" content="Единая информационная система в сфере закупок">
    <title>{title}</title>
    <link rel="shortcut icon" href="/epz/static/img/favicon.ico" type="image/x-icon">
    <link rel="stylesheet" href="/epz/static/css/bootstrap-grid.min.css?v=12.7.1">
    <link rel="stylesheet" href="/epz/static/css/main.min.css?v=12.7.1">
    <link rel="stylesheet" href="/epz/static/css/print.css?v=12.7.1" media="print">
    <script src="/epz/static/js/vendor/jquery-3.6.4.min.js"></script>
    <script src="/epz/static/js/vendor/select2.min.js"></script>
    <script>
        window.epz = window.epz || {};
        window.epz.config = {contextPath: "/epz", locale: "ru_RU", sessionTimeout: 1800, searchDelay: 350};
        function toggleHint(el) {
            if (el && el.parentNode) {
                el.parentNode.classList.toggle("hint_visible");
            }
            return false;
        }
        function closeCookieNotice() {
            document.cookie = "cookieNotice=1; path=/; max-age=31536000";
            var n = document.getElementById("cookieNotice");
            if (n) { n.style.display = "none"; }
        }
    </script>
</head>
<body class="{bodyClass}">
<div id="cookieNotice" class="cookie-notice">
    <div class="container cookie-notice__inner">
        <p class="cookie-notice__text">Сайт использует файлы cookie, чтобы сделать работу с ним удобнее. Продолжая работу с сайтом, вы соглашаетесь с использованием файлов cookie.</p>
        <button type="button" class="btn btn-primary cookie-notice__button" onclick="closeCookieNotice()">Понятно</button>
    </div>
</div>
<header class="header">
    <div class="header__top">
        <div class="container d-flex justify-content-between align-items-center">
            <a class="header__logo" href="/epz/main/public/home.html" title="На главную">
                <img src="/epz/static/img/logo/logo-eis.svg" alt="Единая информационная система в сфере закупок" width="182" height="48">
            </a>
            <div class="header__search">
                <form action="/epz/main/public/search.html" method="get" class="header-search">
                    <input type="text" name="searchString" class="header-search__input" placeholder="Поиск по сайту" autocomplete="off">
                    <button type="submit" class="header-search__button"><img src="/epz/static/img/icons/search.svg" alt="Найти"></button>
                </form>
            </div>
            <div class="header__links">
                <a class="header__link" href="/epz/main/public/document/view.html?sectionId=1305">Версия для слабовидящих</a>
                <a class="header__link header__link_login" href="/epz/main/public/login.html">Личный кабинет</a>
            </div>
        </div>
    </div>
    <nav class="header__nav">
        <div class="container">
            <ul class="menu">
                <li class="menu__item menu__item_dropdown">
                    <a class="menu__link" href="#">Закупки</a>
                    <div class="menu__dropdown">
                        <ul class="submenu">
                            <li class="submenu__item"><a href="/epz/order/extendedsearch/results.html">Извещения о закупках</a></li>
                            <li class="submenu__item"><a href="/epz/orderclause/search/results.html">Положения о закупке</a></li>
                            <li class="submenu__item"><a href="/epz/complaint/search/search_eis.html">Жалобы</a></li>
                        </ul>
                    </div>
                </li>
                <li class="menu__item menu__item_dropdown menu__item_current">
                    <a class="menu__link" href="#">Планирование</a>
                    <div class="menu__dropdown">
                        <ul class="submenu">
                            <li class="submenu__item"><a href="/epz/orderplan/search/results.html?morphology=on&amp;structuredCheckBox=on&amp;structured=true">Планы-графики и планы закупки</a></li>
                            <li class="submenu__item"><a href="/epz/orderplan/extendedsearch/results.html">Расширенный поиск</a></li>
                            <li class="submenu__item"><a href="/epz/main/public/document/view.html?sectionId=412">Инструкции по формированию планов</a></li>
                        </ul>
                    </div>
                </li>
                <li class="menu__item menu__item_dropdown">
                    <a class="menu__link" href="#">Контракты и договоры</a>
                    <div class="menu__dropdown">
                        <ul class="submenu">
                            <li class="submenu__item"><a href="/epz/contract/search/results.html">Реестр контрактов</a></li>
                            <li class="submenu__item"><a href="/epz/contractfz223/search/results.html">Реестр договоров</a></li>
                        </ul>
                    </div>
                </li>
                <li class="menu__item menu__item_dropdown">
                    <a class="menu__link" href="#">Реестры</a>
                    <div class="menu__dropdown">
                        <ul class="submenu">
                            <li class="submenu__item"><a href="/epz/organization/search/results.html">Реестр организаций</a></li>
                            <li class="submenu__item"><a href="/epz/dishonestsupplier/search/results.html">Реестр недобросовестных поставщиков</a></li>
                            <li class="submenu__item"><a href="/epz/bankguarantee/search/results.html">Реестр банковских гарантий</a></li>
                        </ul>
                    </div>
                </li>
                <li class="menu__item"><a class="menu__link" href="/epz/main/public/document/list.html">Документы</a></li>
                <li class="menu__item"><a class="menu__link" href="/epz/main/public/news/list.html">Новости</a></li>
                <li class="menu__item"><a class="menu__link" href="/epz/main/public/support.html">Поддержка</a></li>
            </ul>
        </div>
    </nav>
</header>
<div class="breadcrumbs">
    <div class="container">
        <ul class="breadcrumbs__list">
)html";

// Starts by closing the container div and the main element that renderDocument opens just before
// the content, so the two places must change together. It is appended after the replacements have
// run: a placeholder such as {title} written here would reach the browser unfilled. Quotes and
// backslashes are literal inside the raw string, which ends only at a closing parenthesis followed
// by html and a quote.
const char* const kFoot = R"html(    </div>
</main>
<footer class="footer">
    <div class="container">
        <div class="row">
            <div class="col-3 footer__column">
                <div class="footer__title">Участникам закупок</div>
                <ul class="footer__list">
                    <li class="footer__item"><a href="/epz/main/public/document/view.html?sectionId=2100">Регистрация участника</a></li>
                    <li class="footer__item"><a href="/epz/main/public/document/view.html?sectionId=2101">Электронные площадки</a></li>
                    <li class="footer__item"><a href="/epz/main/public/document/view.html?sectionId=2102">Часто задаваемые вопросы</a></li>
                </ul>
            </div>
            <div class="col-3 footer__column">
                <div class="footer__title">Заказчикам</div>
                <ul class="footer__list">
                    <li class="footer__item"><a href="/epz/main/public/document/view.html?sectionId=2200">Нормативные документы</a></li>
                    <li class="footer__item"><a href="/epz/main/public/document/view.html?sectionId=2201">Типовые контракты</a></li>
                    <li class="footer__item"><a href="/epz/main/public/document/view.html?sectionId=2202">Методические рекомендации</a></li>
                </ul>
            </div>
            <div class="col-3 footer__column">
                <div class="footer__title">Открытые данные</div>
                <ul class="footer__list">
                    <li class="footer__item"><a href="/epz/main/public/opendata.html">Наборы открытых данных</a></li>
                    <li class="footer__item"><a href="/epz/main/public/statistics.html">Статистика</a></li>
                </ul>
            </div>
            <div class="col-3 footer__column">
                <div class="footer__title">Служба поддержки</div>
                <p class="footer__text">Круглосуточно, бесплатно по России: <a href="tel:88003333333">8 (800) 333-33-33</a></p>
                <p class="footer__text">&copy; Федеральное казначейство</p>
            </div>
        </div>
    </div>
</footer>
<div class="modal" id="modalFeedback" tabindex="-1" role="dialog" aria-hidden="true" style="display: none;">
    <div class="modal__dialog">
        <div class="modal__content">
            <div class="modal__header"><span class="modal__title">Обратная связь</span><button type="button" class="modal__close" data-dismiss="modal">&times;</button></div>
            <div class="modal__body">
                <form class="feedback-form" action="/epz/main/public/feedback.html" method="post">
                    <label class="feedback-form__label">Тема обращения<select name="topic"><option value="1">Работа сайта</option><option value="2">Поиск</option></select></label>
                    <label class="feedback-form__label">Текст<textarea name="text" rows="5"></textarea></label>
                </form>
            </div>
        </div>
    </div>
</div>
<script src="/epz/static/js/main.min.js?v=12.7.1"></script>
<script>
    (function () {
        var counter = {id: 48152342, clickmap: true, trackLinks: true, accurateTrackBounce: true};
        window.metrikaQueue = window.metrikaQueue || [];
        window.metrikaQueue.push(counter);
    })();
</script>
</body>
</html>
)html";

}  // namespace

// The content lands inside two elements that kFoot closes, so its own tags must balance: one
// surplus closing div would end the container early. Empty content still gives a complete page,
// and so does a default Frame, with an empty title, the body class "page" and the home link as its
// single breadcrumb.
std::string renderDocument(const Frame& frame, const std::string& content)
{
    // The title is the one Frame field treated as plain text. Callers pass it unescaped, since
    // escaping it beforehand would apply the escape twice.
    std::string page = text::replaceAll(kHead, "{title}", text::htmlEscape(frame.title));
    // This pass also runs over the title just inserted, so a title must not contain the literal
    // text {bodyClass}. A non-empty class replaces the default "page" instead of extending it,
    // which is why the plan-schedule card passes "page page_card".
    page = text::replaceAll(std::move(page), "{bodyClass}", frame.bodyClass.empty() ? "page" : frame.bodyClass);
    // Placed after both replacements so that page.size() counts the filled head. The 4096 is a
    // rough allowance for the breadcrumbs, the joining markup and the footer; if they need more,
    // the string grows by itself, so the figure affects reallocations and not the result.
    page.reserve(page.size() + content.size() + 4096);
    // The home link is written before the loop, so callers leave it out of frame.breadcrumbs.
    page += "            <li class=\"breadcrumbs__item\"><a href=\"/epz/main/public/home.html\">Главная</a></li>\n";
    // Label and link are both written raw. An ampersand in a link's query must already be encoded,
    // and a double quote in it would end the href attribute.
    for (const auto& [label, link] : frame.breadcrumbs) {
        // An empty link, not the last position, marks the current page. For example,
        // {"Планирование", "/epz/orderplan/search/results.html"} followed by {"План-график № 7",
        // ""} gives a link and then a plain span; an entry in the middle without a link would be
        // marked as current too.
        if (link.empty())
            page += "            <li class=\"breadcrumbs__item breadcrumbs__item_current\"><span>" + label +
                    "</span></li>\n";
        else
            page += "            <li class=\"breadcrumbs__item\"><a href=\"" + link + "\">" + label + "</a></li>\n";
    }
    // Closes the three elements kHead leaves open, then opens the two that kFoot closes.
    page += "        </ul>\n    </div>\n</div>\n<main class=\"main\">\n    <div class=\"container\">\n";
    // Added only now, after the replacements, so text in the content that happens to read {title}
    // is left alone.
    page += content;
    page += kFoot;
    return page;
}

}  // namespace portal
