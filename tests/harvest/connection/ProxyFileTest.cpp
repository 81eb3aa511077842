#include "harvest/connection/ProxyFile.h"

#include "platform/Failure.h"
#include "platform/TextFileLines.h"
#include "tests/support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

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
                    ProxyCase{"LongLineIsCut", QByteArray(200, 'x'), std::nullopt, {}, QString(80, u'x') + u"…"_s},
                    // User info before host:port: the password is never shown.
                    ProxyCase{
                        "UserInfoWithoutPort", "user:s3cr3t@127.0.0.1", std::nullopt, {}, u"user:***@127.0.0.1"_s},
                    ProxyCase{"TokenWithoutPort", "t0ken@h", std::nullopt, {}, u"***@h"_s},
                    ProxyCase{"ColonOnlyInThePassword", "user:s3:cr3t@h", std::nullopt, {}, u"user:***@h"_s}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// "user:password@host:port": the user name and password go to the client
// decoded from their percent forms; every message and the log show the line
// with "***" for the password.
struct CredentialsCase {
    const char* name;
    QString line;
    QString refusal;  // not empty: refused with this message
    QString host;
    quint16 port;
    QByteArray user;
    QByteArray password;
    QString shown;
};

void PrintTo(const CredentialsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProxyCredentialsTest : public testing::TestWithParam<CredentialsCase> {};

TEST_P(ProxyCredentialsTest, PassedDecodedAndShownWithoutThePassword)
{
    const CredentialsCase& c = GetParam();
    const std::optional<harvest::ProxyLine> line = harvest::proxyFromLines({c.line});
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(harvest::shownProxy(*line), c.shown);
    const platform::Outcome<harvest::Proxy> proxy = harvest::usableProxy(*line);
    if (!c.refusal.isEmpty()) {
        ASSERT_FALSE(proxy.ok());
        EXPECT_EQ(proxy.error(), c.refusal);
        EXPECT_FALSE(proxy.error().contains(u"cr3t"_s));
        return;
    }
    ASSERT_TRUE(proxy.ok()) << proxy.error().toStdString();
    EXPECT_EQ(proxy.value().host, c.host);
    EXPECT_EQ(proxy.value().port, c.port);
    EXPECT_EQ(proxy.value().user, c.user);
    EXPECT_EQ(proxy.value().password, c.password);
}

const QString kUserForm = u"; нужна строка вида пользователь:пароль@хост:порт"_s;

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyCredentialsTest,
    testing::Values(
        CredentialsCase{"NoCredentials", u"proxy:3128"_s, {}, u"proxy"_s, 3128, {}, {}, u"proxy:3128"_s},
        CredentialsCase{"UserAndPassword",
                        u"user:s3cr3t@127.0.0.1:3128"_s,
                        {},
                        u"127.0.0.1"_s,
                        3128,
                        "user",
                        "s3cr3t",
                        u"user:***@127.0.0.1:3128"_s},
        CredentialsCase{"PercentForms",
                        u"us%40er:p%40ss%3Aw%2Fcr3t@proxy.corp:8080"_s,
                        {},
                        u"proxy.corp"_s,
                        8080,
                        "us@er",
                        "p@ss:w/cr3t",
                        u"us%40er:***@proxy.corp:8080"_s},
        CredentialsCase{"AtSignInThePassword",
                        u"user:p@cr3t@proxy:1"_s,
                        {},
                        u"proxy"_s,
                        1,
                        "user",
                        "p@cr3t",
                        u"user:***@proxy:1"_s},
        CredentialsCase{"ColonInThePassword",
                        u"user:pa:cr3t@proxy:1"_s,
                        {},
                        u"proxy"_s,
                        1,
                        "user",
                        "pa:cr3t",
                        u"user:***@proxy:1"_s},
        CredentialsCase{"EmptyPassword", u"user:@proxy:1"_s, {}, u"proxy"_s, 1, "user", "", u"user:***@proxy:1"_s},
        CredentialsCase{"UserWithoutPassword", u"user@proxy:1"_s, {}, u"proxy"_s, 1, "user", "", u"***@proxy:1"_s},
        CredentialsCase{"EmptyUser",
                        u":s3cr3t@proxy:1"_s,
                        u"неверное имя пользователя прокси-сервера в proxy.txt: \":***@proxy:1\""_s + kUserForm,
                        {},
                        0,
                        {},
                        {},
                        u":***@proxy:1"_s},
        CredentialsCase{
            "Scheme",
            u"http://user:s3cr3t@proxy:1"_s,
            u"неверное имя пользователя прокси-сервера в proxy.txt: \"http://user:***@proxy:1\""_s + kUserForm,
            {},
            0,
            {},
            {},
            u"http://user:***@proxy:1"_s},
        CredentialsCase{"BadPort",
                        u"user:s3cr3t@proxy:port"_s,
                        u"неверный порт прокси-сервера в proxy.txt: \"port\""_s,
                        {},
                        0,
                        {},
                        {},
                        u"user:***@proxy:port"_s},
        CredentialsCase{"BadHost",
                        u"user:s3cr3t@pro xy:1"_s,
                        u"неверное имя прокси-сервера в proxy.txt: \"pro xy\""_s,
                        {},
                        0,
                        {},
                        {},
                        u"user:***@pro xy:1"_s}),
    [](const testing::TestParamInfo<CredentialsCase>& info) { return std::string(info.param.name); });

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

#ifndef Q_OS_WIN
// POSIX file modes and users.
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
#endif

TEST(ReadProxyFileTest, AFolderNamedLikeTheFileIsAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"proxy.txt"_s));
    EXPECT_THROW(harvest::readProxyFile(dir.path() + u"/"_s), platform::Failure);
}

#ifndef Q_OS_WIN
// Named pipes and devices under file names are POSIX's.
// A named pipe, a device or a folder named proxy.txt (or a link to one) is
// refused with its cause, without waiting for a writer; a link to a regular
// file is read, and a link to nothing is refused rather than ignored.
TEST(ReadProxyFileTest, OnlyARegularFileIsRead)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        QString refusal;  // empty: read as the proxy h:1
    };
    const QString notRegular =
        u"Не удалось прочитать файл proxy.txt: это не обычный файл (именованный канал, устройство или сокет), такой "
        u"файл не читается"_s;
    const Case cases[] = {
        {"NamedPipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         notRegular},
        {"Device", [](const QString& p) { return QFile::link(u"/dev/zero"_s, p); }, notRegular},
        {"Folder", [](const QString& p) { return QDir().mkdir(p); },
         u"Не удалось прочитать файл proxy.txt: это папка, а не файл"_s},
        {"LinkToARegularFile",
         [](const QString& p) {
             QFile target(p + u".target"_s);
             return target.open(QIODevice::WriteOnly) && target.write("h:1\n") == 4 &&
                    QFile::link(target.fileName(), p);
         },
         {}},
        {"DanglingLink", [](const QString& p) { return QFile::link(p + u".none"_s, p); },
         u"Не удалось прочитать файл proxy.txt: "_s + QString::fromLocal8Bit(std::strerror(ENOENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(c.make(dir.filePath(u"proxy.txt"_s)));
        if (c.refusal.isEmpty()) {
            const std::optional<harvest::ProxyLine> proxy = harvest::readProxyFile(dir.path() + u"/"_s);
            ASSERT_TRUE(proxy.has_value());
            EXPECT_EQ(proxy->host, u"h"_s);
            continue;
        }
        try {
            (void)harvest::readProxyFile(dir.path() + u"/"_s);
            ADD_FAILURE() << "not refused";
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.message(), c.refusal);
        }
    }
}
#endif

}  // namespace
