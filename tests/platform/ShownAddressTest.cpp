#include "platform/ShownAddress.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct AddressCase {
    QString given;
    QString shown;
};

TEST(ShownAddressTest, PasswordsAndBareUserInfoAreHidden)
{
    const AddressCase cases[] = {
        // Nothing to hide.
        {u"https://zakupki.gov.ru"_s, u"https://zakupki.gov.ru"_s},
        {u"https://127.0.0.1:8443"_s, u"https://127.0.0.1:8443"_s},
        {u"proxy.corp:3128"_s, u"proxy.corp:3128"_s},
        {u""_s, u""_s},
        // A portal address with user info.
        {u"https://user:s3cr3t@127.0.0.1:8443"_s, u"https://user:***@127.0.0.1:8443"_s},
        {u"https://user%40corp:s3cr3t@host"_s, u"https://user%40corp:***@host"_s},
        {u"https://user:s3%40cr3t@host"_s, u"https://user:***@host"_s},
        {u"https://user:p@ss/w:rd@host/x"_s, u"https://user:***@host/x"_s},
        {u"https://user:s3cr3t%40host"_s, u"https://user:***%40host"_s},
        {u"https://user:s3cr3t%40host"_s.toUpper(), u"HTTPS://USER:***%40HOST"_s},
        {u"https://t0ken@host"_s, u"https://***@host"_s},
        {u"https://@host"_s, u"https://***@host"_s},
        // A proxy line, without a scheme.
        {u"user:s3cr3t@127.0.0.1:3128"_s, u"user:***@127.0.0.1:3128"_s},
        {u"us%40er:s3%3Acr3t@proxy:3128"_s, u"us%40er:***@proxy:3128"_s},
        {u"user:s3cr3t@proxy"_s, u"user:***@proxy"_s},
        {u":s3cr3t@proxy:1"_s, u":***@proxy:1"_s},
        {u"t0ken@proxy:1"_s, u"***@proxy:1"_s},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(platform::shownAddress(c.given), c.shown) << c.given.toStdString();
}

}  // namespace
