// The HTTP client's limits and what it tells the run: the size limit of a
// response body, the redirects a request followed, and the proxy's
// credentials, against a plain loopback listener.
#include "harvest/connection/HttpClient.h"

#include "platform/Failure.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

harvest::HttpLimits PlainHttpUpTo(qint64 maxBodyBytes)
{
    harvest::HttpLimits limits;
    limits.inactivitySeconds = 10;
    limits.plainHttp = true;
    limits.maxBodyBytes = maxBodyBytes;
    return limits;
}

// A response whose body is sent in chunks of 4000 bytes without a length, so
// that only the bytes received can tell its size.
QByteArray ChunkedResponse(const QByteArray& body)
{
    QByteArray response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += 4000) {
        const QByteArray chunk = body.mid(at, 4000);
        response += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return response + "0\r\n\r\n";
}

struct BodyCase {
    const char* name;
    qint64 limit;
    qsizetype size;
    bool chunked;
    QString failure;  // empty: received whole
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpBodyLimitTest : public testing::TestWithParam<BodyCase> {};

// A body over the limit fails the request, announced or not, with a failure
// that is not to be repeated, and its bytes are not kept; the client goes on
// with the next request.
TEST_P(HttpBodyLimitTest, BodyOverTheLimitFailsWithoutRepeat)
{
    const BodyCase& c = GetParam();
    const QByteArray body(c.size, 'x');
    LoopbackServer server(
        {c.chunked ? ChunkedResponse(body) : Response("HTTP/1.1 200 OK", body), Response("HTTP/1.1 200 OK", "next")});
    harvest::HttpClient client(harvest::TlsContext{}, PlainHttpUpTo(c.limit));
    try {
        EXPECT_TRUE(client.get(QString::fromLatin1(server.url("/big"))));
        EXPECT_TRUE(c.failure.isEmpty()) << "no failure raised";
        EXPECT_EQ(client.body(), body);
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.message(), c.failure);
        EXPECT_TRUE(failure.isUnrepeatable());
        EXPECT_TRUE(client.body().isEmpty());
        EXPECT_EQ(client.body().capacity(), 0);
    }
    ASSERT_TRUE(client.get(QString::fromLatin1(server.url("/next"))));
    EXPECT_EQ(client.body(), QByteArray("next"));
}

const QString kOverThousand = u"ответ больше предела в 1000 байт, его прием прерван; запрос не повторяется"_s;

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBodyLimitTest,
    testing::Values(BodyCase{"AnnouncedAtTheLimit", 1000, 1000, false, {}},
                    BodyCase{"AnnouncedOneOver", 1000, 1001, false, kOverThousand},
                    BodyCase{"ChunkedAtTheLimit", 1000, 1000, true, {}},
                    BodyCase{"ChunkedOneOver", 1000, 1001, true, kOverThousand},
                    BodyCase{"ChunkedFarOver", 1000, 100000, true, kOverThousand},
                    BodyCase{"LimitInMegabytes", 1024 * 1024, 1024 * 1024 + 1, true,
                             u"ответ больше предела в 1 МБ, его прием прерван; запрос не повторяется"_s}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// The redirects a request followed: each one an answer of the server.
TEST(HttpClientHopsTest, CountsTheRedirectsOfTheLastRequest)
{
    for (const int hops : {0, 1, 3}) {
        SCOPED_TRACE(hops);
        QList<QByteArray> chain;
        for (int i = 0; i < hops; ++i)
            chain.append(Response("HTTP/1.1 302 Found", "", "Location: /hop" + QByteArray::number(i) + "\r\n"));
        chain.append(Response("HTTP/1.1 200 OK", "end"));
        LoopbackServer server(chain);
        harvest::HttpClient client(harvest::TlsContext{}, PlainHttpUpTo(1000));
        ASSERT_TRUE(client.get(QString::fromLatin1(server.url("/start"))));
        EXPECT_EQ(client.redirectsFollowed(), hops);
        EXPECT_EQ(server.requests().size(), hops + 1);
    }
}

// The proxy's user name and password reach the proxy as Basic credentials,
// decoded as usableProxy gives them; without them no credentials are sent.
TEST(HttpClientProxyTest, SendsTheProxysCredentialsAsBasicAuthentication)
{
    struct Case {
        QByteArray user;
        QByteArray password;
        QByteArray header;  // the Proxy-Authorization line; empty: none
    };
    const Case cases[] = {
        {"user", "s3cr3t", "Proxy-Authorization: Basic " + QByteArray("user:s3cr3t").toBase64()},
        {"us@er", "p@ss:w/rd", "Proxy-Authorization: Basic " + QByteArray("us@er:p@ss:w/rd").toBase64()},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        LoopbackServer proxy({Response("HTTP/1.1 200 OK", "through the proxy")});
        harvest::HttpClient client(harvest::TlsContext{}, PlainHttpUpTo(1000));
        client.setProxy(harvest::Proxy{u"127.0.0.1"_s, static_cast<quint16>(proxy.port()), c.user, c.password});
        ASSERT_TRUE(client.get(u"http://portal.test/epz/page"_s));
        EXPECT_EQ(client.body(), QByteArray("through the proxy"));
        const QList<QByteArray> requests = proxy.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_TRUE(requests.first().startsWith("GET http://portal.test/epz/page HTTP/1.1"))
            << requests.first().toStdString();
        if (c.header.isEmpty())
            EXPECT_FALSE(requests.first().contains("Proxy-Authorization")) << requests.first().toStdString();
        else
            EXPECT_TRUE(requests.first().split('\n').contains(c.header + "\r") ||
                        requests.first().endsWith(QByteArray(QByteArray("\n") + c.header)))
                << requests.first().toStdString();
    }
}

}  // namespace
