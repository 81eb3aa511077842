#include "harvest/connection/PortalAddress.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kForm = u"; нужен адрес вида https://сервер или https://сервер:порт"_s;

struct AddressCase {
    const char* name;
    QString base;
    QString problem;  // empty: usable
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortalAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(PortalAddressTest, HttpsWithHostAndPortOnly)
{
    const platform::Outcome<> checked = harvest::checkPortalAddress(GetParam().base);
    EXPECT_EQ(checked.ok(), GetParam().problem.isEmpty());
    EXPECT_EQ(checked.error(), GetParam().problem);
}

QString refused(const QString& shown, const QString& why)
{
    return u"адрес портала \""_s + shown + u"\" не подходит: "_s + why + kForm;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalAddressTest,
    testing::Values(
        AddressCase{"Host", u"https://zakupki.gov.ru"_s, {}},
        AddressCase{"HostAndPort", u"https://127.0.0.1:8443"_s, {}},
        AddressCase{"Ipv6HostAndPort", u"https://[::1]:8443"_s, {}},
        AddressCase{"Empty", QString(), refused(QString(), u"адрес не задан"_s)},
        AddressCase{"PlainHttp", u"http://zakupki.gov.ru"_s,
                    refused(u"http://zakupki.gov.ru"_s, u"разрешена только схема https"_s)},
        AddressCase{"NoScheme", u"zakupki.gov.ru"_s, refused(u"zakupki.gov.ru"_s, u"разрешена только схема https"_s)},
        // The pass word is never shown, not even in the message that refuses it.
        AddressCase{"UserAndPassword", u"https://user:password@host.test"_s,
                    refused(u"https://user:***@host.test"_s, u"имя пользователя и пароль в адресе не допускаются"_s)},
        AddressCase{
            "PercentFormsInUserAndPassword", u"https://user%40corp:pass%40word@host.test"_s,
            refused(u"https://user%40corp:***@host.test"_s, u"имя пользователя и пароль в адресе не допускаются"_s)},
        AddressCase{"SeparatorInPercentForm", u"https://user:password%40host.test"_s,
                    refused(u"https://user:***%40host.test"_s, u"адрес не разбирается"_s)},
        // User info without a password may be a token: hidden as a whole.
        AddressCase{"UserOnly", u"https://user@host.test:1"_s,
                    refused(u"https://***@host.test:1"_s, u"имя пользователя и пароль в адресе не допускаются"_s)},
        AddressCase{"Path", u"https://host.test/epz"_s,
                    refused(u"https://host.test/epz"_s, u"путь в адресе не допускается"_s)},
        AddressCase{"TrailingSlash", u"https://host.test/"_s,
                    refused(u"https://host.test/"_s, u"путь в адресе не допускается"_s)},
        AddressCase{"Query", u"https://host.test?a=1"_s,
                    refused(u"https://host.test?a=1"_s, u"запрос и фрагмент в адресе не допускаются"_s)},
        AddressCase{"Fragment", u"https://host.test#x"_s,
                    refused(u"https://host.test#x"_s, u"запрос и фрагмент в адресе не допускаются"_s)},
        AddressCase{"NoHost", u"https://"_s, refused(u"https://"_s, u"в адресе нет имени сервера"_s)},
        AddressCase{"Unparsable", u"https://us:pw@host test"_s,
                    refused(u"https://us:***@host test"_s, u"адрес не разбирается"_s)}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

}  // namespace
