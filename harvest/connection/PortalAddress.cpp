/*
 * Parses a portal base address strictly and runs ordered checks that stop at the first problem,
 * which is then wrapped in a failure quoting the address in its masked form.
 */
#include "harvest/connection/PortalAddress.h"

#include "platform/ShownAddress.h"

#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// What is wrong with the address; nullopt when nothing is.
std::optional<QString> whatIsWrong(const QString& base, const QUrl& url)
{
    if (base.isEmpty())
        return u"адрес не задан"_s;
    if (!url.isValid())
        return u"адрес не разбирается"_s;
    if (url.scheme() != u"https"_s)
        return u"разрешена только схема https"_s;
    if (url.host().isEmpty())
        return u"в адресе нет имени сервера"_s;
    if (!url.userInfo().isEmpty() || base.left(base.indexOf(u"/"_s, 8)).contains(QLatin1Char('@')))
        return u"имя пользователя и пароль в адресе не допускаются"_s;
    // Even a lone trailing "/" is refused.
    if (!url.path().isEmpty())
        return u"путь в адресе не допускается"_s;
    if (url.hasQuery() || url.hasFragment())
        return u"запрос и фрагмент в адресе не допускаются"_s;
    return std::nullopt;
}

}  // namespace

platform::Outcome<> checkPortalAddress(const QString& base)
{
    const QUrl url(base, QUrl::StrictMode);
    const std::optional<QString> problem = whatIsWrong(base, url);
    if (!problem)
        return {};
    return platform::failed(u"адрес портала \""_s + platform::shownAddress(base) + u"\" не подходит: "_s + *problem +
                            u"; нужен адрес вида https://сервер или https://сервер:порт"_s);
}

}  // namespace harvest
