#include "harvest/connection/ProxyFile.h"

#include "platform/Failure.h"
#include "platform/TextFileLines.h"
#include "tests/support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct ProxyCase {
    const char* name;
    QByteArray file;
    std::optional<QString> host;  // nullopt: no proxy, or refused
    QString port;
    QString refusedLine;  // not empty: refused, naming this line as shown
};

class ProxyFromFileTest : public testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyFromFileTest, FirstNonBlankLineGivesHostAndPortAsTheyStand)
{
    const QStringList lines = platform::textFileLines(GetParam().file);
    if (!GetParam().refusedLine.isEmpty()) {
        try {
            (void)harvest::proxyFromLines(lines);
            FAIL() << "not refused";
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.message(), u"файл proxy.txt не в виде хост:порт, его первая непустая строка: \""_s +
                                             GetParam().refusedLine + u"\""_s);
        }
        return;
    }
    const std::optional<harvest::ProxyLine> proxy = harvest::proxyFromLines(lines);
    if (!GetParam().host) {
        EXPECT_FALSE(proxy.has_value());
        return;
    }
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, *GetParam().host);
    EXPECT_EQ(proxy->port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFromFileTest,
    testing::Values(ProxyCase{"HostAndPort", "127.0.0.1:8888", u"127.0.0.1"_s, u"8888"_s, {}},
                    ProxyCase{"CrLfAndMoreLines", "proxy.local:3128\r\nignored:1\r\n", u"proxy.local"_s, u"3128"_s, {}},
                    ProxyCase{"CrOnly", "h:1\rx:2", u"h"_s, u"1"_s, {}},
                    ProxyCase{"SecondColonStaysInPort", "h:8080:9", u"h"_s, u"8080:9"_s, {}},
                    ProxyCase{"BlanksKept", " h : 80 ", u" h "_s, u" 80 "_s, {}},
                    ProxyCase{"EmptyHost", ":80", QString(), u"80"_s, {}},
                    ProxyCase{"Utf8ByteOrderMark", "\xEF\xBB\xBFh:81\n", u"h"_s, u"81"_s, {}},
                    ProxyCase{"Empty", "", std::nullopt, {}, {}},
                    ProxyCase{"BlankLinesOnly", " \r\n\t\n  ", std::nullopt, {}, {}},
                    ProxyCase{"BlankLinesBeforeTheProxy", "\n  \r\nh:80\nx", u"h"_s, u"80"_s, {}},
                    // A proxy the user meant but wrote wrong is never ignored.
                    ProxyCase{"NoColon", "127.0.0.1 8888", std::nullopt, {}, u"127.0.0.1 8888"_s},
                    ProxyCase{"NoColonAfterBlankLine", "\n host 8080\nh:1", std::nullopt, {}, u" host 8080"_s},
                    ProxyCase{"Binary",
                              QByteArray("\x7F"
                                         "ELF\x02\x01\x01\x00\x00\n",
                                         10),
                              std::nullopt,
                              {},
                              u"?ELF?????"_s},
                    ProxyCase{"LongLineIsCut", QByteArray(200, 'x'), std::nullopt, {}, QString(80, u'x') + u"…"_s}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

TEST(ProxyValuesTest, PortMustBeANumberOfAPort)
{
    EXPECT_EQ(harvest::proxyPortNumber(u"8888"_s), std::optional<quint16>(8888));
    EXPECT_EQ(harvest::proxyPortNumber(u"65535"_s), std::optional<quint16>(65535));
    for (const QString& bad :
         {u""_s, u"0"_s, u"65536"_s, u" 80"_s, u"80 "_s, u"8080:9"_s, u"-1"_s, u"http"_s, u"123456"_s})
        EXPECT_FALSE(harvest::proxyPortNumber(bad).has_value()) << bad.toStdString();
}

TEST(ProxyValuesTest, HostMustBeAPlainName)
{
    for (const QString& good : {u"127.0.0.1"_s, u"proxy-1.corp.example"_s, u"my_proxy"_s})
        EXPECT_TRUE(harvest::isProxyHostName(good)) << good.toStdString();
    for (const QString& bad :
         {u""_s, u" h"_s, u"user@h"_s, u"h/path"_s, u"socks5"_s.prepend(u"x://"_s), u"h?x"_s, u"прокси"_s})
        EXPECT_FALSE(harvest::isProxyHostName(bad)) << bad.toStdString();
}

TEST(ReadProxyFileTest, MissingFileMeansNoProxy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(harvest::readProxyFile(dir.path() + u"/"_s).has_value());
}

TEST(ReadProxyFileTest, ReadsTheFileInTheFolder)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"proxy.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("10.0.0.1:3128\r\n");
    file.close();
    const auto proxy = harvest::readProxyFile(dir.path() + u"/"_s);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->host, u"10.0.0.1"_s);
    EXPECT_EQ(proxy->port, u"3128"_s);
}

TEST(ReadProxyFileTest, UnreadableFileIsAFailure)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    QFile file(dir.filePath(u"proxy.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("h:1");
    file.close();
    file.setPermissions(QFileDevice::WriteOwner);
    EXPECT_THROW(harvest::readProxyFile(dir.path() + u"/"_s), platform::Failure);
}

TEST(ReadProxyFileTest, AFolderNamedLikeTheFileIsAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"proxy.txt"_s));
    EXPECT_THROW(harvest::readProxyFile(dir.path() + u"/"_s), platform::Failure);
}

}  // namespace
