// The run's HTTP client against a plain loopback listener (headers, status
// handling, cookies, cancel) and against "openssl s_server" (TLS version).
#include "harvest/connection/HttpClient.h"

#include "platform/Failure.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestCertificates.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString urlOf(const LoopbackServer& server, const char* path)
{
    return QString::fromLatin1(server.url(path));
}

// Limits for the plain loopback listener: http allowed, the given inactivity limit.
harvest::HttpLimits PlainHttp(int inactivitySeconds)
{
    harvest::HttpLimits limits;
    limits.inactivitySeconds = inactivitySeconds;
    limits.plainHttp = true;
    return limits;
}

// Runs get() and returns the message of the failure that ends the run, or a
// text that says it was none.
QString fatalFailureOf(harvest::HttpClient& client, const QString& url)
{
    try {
        (void)client.get(url);
    } catch (const platform::Failure& failure) {
        return failure.isTransient() ? u"<retryable> "_s + failure.message() : failure.message();
    }
    return u"<no failure>"_s;
}

// Runs get() and returns the failure's message, or "" when it succeeded.
QString failureOf(harvest::HttpClient& client, const QString& url)
{
    try {
        EXPECT_TRUE(client.get(url));
    } catch (const platform::Failure& failure) {
        return failure.message();
    }
    return {};
}

TEST(HttpClientTest, SendsAnHttp11GetWithTheBrowserHeaders)
{
    LoopbackServer server({Response("HTTP/1.1 200 OK", "<html>ok</html>")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    ASSERT_TRUE(client.get(urlOf(server, "/epz/page.html?a=1&b=2")));
    EXPECT_EQ(client.body(), QByteArray("<html>ok</html>"));
    EXPECT_EQ(client.status(), 200);

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    QList<QByteArray> lines = requests.first().split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    EXPECT_EQ(lines.first(), QByteArray("GET /epz/page.html?a=1&b=2 HTTP/1.1"));
    EXPECT_TRUE(lines.contains("Accept: text/html, */*")) << requests.first().toStdString();
    EXPECT_TRUE(
        lines.contains("User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.22 (KHTML, like "
                       "Gecko) Chrome/25.0.1364.152 Safari/537.22"))
        << requests.first().toStdString();
}

struct StatusCase {
    const char* name;
    QByteArray statusLine;
    QString failure;  // empty: not a failure
};

class HttpStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusTest, AnswerThatIsNotThePageFailsWithTheReasonPhrase)
{
    LoopbackServer server({Response(GetParam().statusLine, "body of the answer")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    EXPECT_EQ(failureOf(client, urlOf(server, "/x")), GetParam().failure);
    // The body and the status stay readable either way.
    EXPECT_EQ(client.body(), QByteArray("body of the answer"));
    EXPECT_EQ(client.status(), GetParam().statusLine.mid(9, 3).toLong());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpStatusTest,
    testing::Values(StatusCase{"NotFound", "HTTP/1.1 404 Not Found", u"Not Found"_s},
                    StatusCase{"Utf8ReasonPhrase", "HTTP/1.1 503 Сервис недоступен", u"Сервис недоступен"_s},
                    StatusCase{"Latin1ReasonPhrase",
                               "HTTP/1.1 502 Passerelle d\xE9"
                               "faillante",
                               u"Passerelle défaillante"_s},
                    StatusCase{"Maintenance", "HTTP/1.1 434 Unknown", u"Unknown"_s},
                    StatusCase{"BadRequest", "HTTP/1.1 400 Bad Request", u"Bad Request"_s},
                    StatusCase{"NoReasonPhrase", "HTTP/1.1 500", u"код ответа HTTP 500"_s},
                    // No credentials are ever sent: an answer asking for them is not the page.
                    StatusCase{"Unauthorized", "HTTP/1.1 401 Unauthorized", u"Unauthorized"_s},
                    StatusCase{"ProxyAuthenticationRequired", "HTTP/1.1 407 Proxy Authentication Required",
                               u"Proxy Authentication Required"_s},
                    // A redirect status that names no address to follow.
                    StatusCase{"FoundWithoutLocation", "HTTP/1.1 302 Found", u"Found"_s},
                    StatusCase{"MovedWithoutLocation", "HTTP/1.1 301 Moved Permanently", u"Moved Permanently"_s},
                    StatusCase{"UnknownRedirectClass", "HTTP/1.1 399 Whatever", u"Whatever"_s},
                    StatusCase{"SuccessClass", "HTTP/1.1 203 Non-Authoritative Information", QString()}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(HttpClientTest, ReasonPhraseIsTakenAsItStands)
{
    // Blanks inside the phrase stay; the line's end and trailing blanks do not.
    LoopbackServer server({Response("HTTP/1.1 503 Service  Unavailable ", "")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    EXPECT_EQ(failureOf(client, urlOf(server, "/x")), u"Service  Unavailable"_s);
}

TEST(HttpClientTest, ReceiveBufferIsEmptiedBeforeEveryRequest)
{
    LoopbackServer server({Response("HTTP/1.1 200 OK", "first and long"), Response("HTTP/1.1 200 OK", "")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    ASSERT_TRUE(client.get(urlOf(server, "/1")));
    EXPECT_EQ(client.body(), QByteArray("first and long"));
    ASSERT_TRUE(client.get(urlOf(server, "/2")));
    EXPECT_TRUE(client.body().isEmpty());
    // Both on one connection.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(client.connectionsMade(), 1);
}

// Only "proxy.txt" names a proxy: proxies named by the environment, which
// libcurl would otherwise follow, are not used.
TEST(HttpClientTest, IgnoresProxiesNamedByTheEnvironment)
{
    const char* const names[] = {"http_proxy", "https_proxy", "ALL_PROXY", "all_proxy"};
    for (const char* name : names)
        qputenv(name, "http://127.0.0.1:9");
    const QByteArray noProxy = qgetenv("no_proxy");
    const QByteArray noProxyUpper = qgetenv("NO_PROXY");
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");

    LoopbackServer server({Response("HTTP/1.1 200 OK", "direct")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    const QString failure = failureOf(client, urlOf(server, "/direct"));

    for (const char* name : names)
        qunsetenv(name);
    if (!noProxy.isEmpty())
        qputenv("no_proxy", noProxy);
    if (!noProxyUpper.isEmpty())
        qputenv("NO_PROXY", noProxyUpper);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(client.body(), QByteArray("direct"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpClientTest, KeepsThePortalsCookiesForTheRun)
{
    LoopbackServer server(
        {Response("HTTP/1.1 200 OK", "a", "Set-Cookie: session=s42; Path=/\r\n"), Response("HTTP/1.1 200 OK", "b")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    ASSERT_TRUE(client.get(urlOf(server, "/first")));
    ASSERT_TRUE(client.get(urlOf(server, "/second")));
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[0].contains("Cookie:"));
    EXPECT_TRUE(requests[1].contains("Cookie: session=s42")) << requests[1].toStdString();
}

TEST(HttpClientTest, FollowsRedirectsButAtMostFive)
{
    QList<QByteArray> chain;
    for (int i = 0; i < 6; ++i)
        chain.append(Response("HTTP/1.1 302 Found", "", "Location: /hop" + QByteArray::number(i) + "\r\n"));
    chain.append(Response("HTTP/1.1 200 OK", "end"));
    LoopbackServer server(chain);
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    const QString message = failureOf(client, urlOf(server, "/start"));
    EXPECT_TRUE(message.contains(u"redirect"_s, Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_EQ(server.requests().size(), 6);
}

TEST(HttpClientTest, SilenceLongerThanTheTimeOutFailsWithItsMessage)
{
    LoopbackServer server({QByteArray()});  // reads the request, never answers
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(1));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failureOf(client, urlOf(server, "/slow")), u"Request aborted on timeout"_s);
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST(HttpClientTest, CancelFlagCutsARequestInFlightShort)
{
    LoopbackServer server({QByteArray()});
    std::atomic<bool> cancel{false};
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(120), &cancel);
    std::thread canceller([&] {
        QThread::msleep(300);
        cancel = true;
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client.get(urlOf(server, "/never")));
    canceller.join();
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST(HttpClientTest, TricklingAnswerFailsAtTheDeadline)
{
    // Headers and a part of the body, then nothing more for longer than the
    // deadline: each byte would keep the inactivity limit from firing, so the
    // silence stands in for a trickle here; the portal test trickles for real.
    LoopbackServer server({"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npart"});
    harvest::HttpLimits limits = PlainHttp(60);
    limits.deadlineSeconds = 1;
    harvest::HttpClient client(harvest::TlsContext{}, limits);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failureOf(client, urlOf(server, "/trickle")), u"Запрос прерван: ответ не получен полностью за 1 с"_s);
    EXPECT_LT(timer.elapsed(), 30000);
}

// Addresses the run's client never asks for: the failure ends the run, and
// nothing is sent.
TEST(HttpClientTest, AddressThatIsNotHttpsEndsTheRunUnsent)
{
    LoopbackServer server({Response("HTTP/1.1 200 OK", "page")});
    harvest::HttpClient client(harvest::TlsContext{}, harvest::HttpLimits{});
    const QString message = fatalFailureOf(client, urlOf(server, "/page"));
    EXPECT_TRUE(message.startsWith(u"адрес не https, запрос не отправлен: http://127.0.0.1:"_s))
        << message.toStdString();
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(fatalFailureOf(client, u"ftp://127.0.0.1/x"_s).startsWith(u"адрес не https"_s));
}

TEST(HttpClientTest, ConnectionRefusedIsAFailureWithCurlsWording)
{
    const int port = FreeLoopbackPort();
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttp(10));
    const QString message = failureOf(client, u"http://127.0.0.1:"_s + QString::number(port) + u"/"_s);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(client.status(), 0);
}

TEST(RequestAddressTest, BlanksAndBytesOutsideAsciiArePercentEncoded)
{
    EXPECT_EQ(harvest::requestAddress(u"https://p.test/a b?x=Ж&y=%20"_s),
              QByteArray("https://p.test/a%20b?x=%D0%96&y=%20"));
    EXPECT_EQ(harvest::requestAddress(u"https://p.test/plain?guid=1&r=2"_s),
              QByteArray("https://p.test/plain?guid=1&r=2"));
}

// ---- TLS ------------------------------------------------------------------------

class TlsServer {
public:
    TlsServer(const QString& cert, const QString& key, const QString& versionSwitch)
    {
        m_port = FreeLoopbackPort();
        m_process.setProgram(u"openssl"_s);
        m_process.setArguments({u"s_server"_s, u"-accept"_s, u"127.0.0.1:"_s + QString::number(m_port), u"-cert"_s,
                                cert, u"-key"_s, key, u"-www"_s, u"-quiet"_s, versionSwitch});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        m_started = m_process.waitForStarted(10000);
        for (int i = 0; m_started && i < 200 && !AcceptsConnections(m_port); ++i)
            QThread::msleep(50);
    }
    ~TlsServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool started() const { return m_started; }
    QString url() const { return u"https://127.0.0.1:"_s + QString::number(m_port) + u"/"_s; }

private:
    QProcess m_process;
    int m_port = 0;
    bool m_started = false;
};

class TlsVersionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteServerCertificate(dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s)));
        tls.caFile = dir.filePath(u"server.pem"_s);
    }
    QTemporaryDir dir;
    harvest::TlsContext tls;
};

TEST_F(TlsVersionTest, ServerOfTls12IsReachedAndVerified)
{
    TlsServer server(dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s), u"-tls1_2"_s);
    ASSERT_TRUE(server.started()) << "openssl is not installed (scripts/setup.sh installs it)";
    harvest::HttpClient client(tls, harvest::HttpLimits{});
    EXPECT_EQ(failureOf(client, server.url()), QString());
    EXPECT_EQ(client.status(), 200);
}

TEST_F(TlsVersionTest, ServerOfTls13OnlyIsRefused)
{
    TlsServer server(dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s), u"-tls1_3"_s);
    ASSERT_TRUE(server.started()) << "openssl is not installed (scripts/setup.sh installs it)";
    harvest::HttpClient client(tls, harvest::HttpLimits{});
    EXPECT_FALSE(failureOf(client, server.url()).isEmpty());
    EXPECT_EQ(client.status(), 0);
}

TEST_F(TlsVersionTest, ServerWithoutTheTrustedCertificateIsRefused)
{
    TlsServer server(dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s), u"-tls1_2"_s);
    ASSERT_TRUE(server.started());
    harvest::TlsContext other;
    ASSERT_TRUE(WriteServerCertificate(dir.filePath(u"other.pem"_s), dir.filePath(u"other.key"_s)));
    other.caFile = dir.filePath(u"other.pem"_s);
    harvest::HttpClient client(other, harvest::HttpLimits{});
    const QString message = fatalFailureOf(client, server.url());
    EXPECT_TRUE(message.contains(u"certificate"_s)) << message.toStdString();
    EXPECT_FALSE(message.startsWith(u"<"_s)) << message.toStdString();
}

// Certificate and trust-store errors come back the same on every attempt: each
// ends the run at once. The refused TLS 1.3 server (above) stays a failure to
// retry, like any handshake that breaks off.
struct FatalTlsCase {
    const char* name;
    const char* host;  // the server's certificate names 127.0.0.1 only
    bool missingTrustStore;
    bool systemTrustStore;
};

void PrintTo(const FatalTlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class FatalTlsTest : public TlsVersionTest, public testing::WithParamInterface<FatalTlsCase> {};

TEST_P(FatalTlsTest, EndsTheRunWithTheLibrarysReason)
{
    TlsServer server(dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s), u"-tls1_2"_s);
    ASSERT_TRUE(server.started());
    harvest::TlsContext context = tls;
    if (GetParam().missingTrustStore)
        context.caFile = dir.filePath(u"no-such-ca.pem"_s);
    if (GetParam().systemTrustStore)
        context.caFile.clear();
    harvest::HttpClient client(context, harvest::HttpLimits{});
    QString url = server.url();
    url.replace(u"127.0.0.1"_s, QString::fromLatin1(GetParam().host));
    const QString message = fatalFailureOf(client, url);
    EXPECT_FALSE(message.startsWith(u"<"_s)) << message.toStdString();
    EXPECT_FALSE(message.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalTlsTest,
                         testing::Values(FatalTlsCase{"WrongHostName", "localhost", false, false},
                                         FatalTlsCase{"SelfSignedAgainstSystemStore", "127.0.0.1", false, true},
                                         FatalTlsCase{"UnusableTrustStore", "127.0.0.1", true, false}),
                         [](const testing::TestParamInfo<FatalTlsCase>& info) { return std::string(info.param.name); });

}  // namespace
