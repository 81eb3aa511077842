// The request log (times, connections, handshakes) and the portal's start-up:
// certificates, pass phrase, extra fixture folders.

#include "PortalTestHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <curl/curl.h>

#include <thread>

using namespace Qt::StringLiterals;
using namespace portaltest;
using testsupport::DemoPortal;

namespace {

const QString FixturePlan = u"/epz/orderplan/pg2020/general-info.html?plan-number=202699990000021001"_s;
const QString FixtureForm = u"/epz/orderplan/os/printForm/view.html?printFormId=990000021"_s;

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// One libcurl handle kept across requests, so that its connection is reused,
// speaking TLS 1.2 only as the harvesting tool does.
class Client {
public:
    explicit Client(const DemoPortal& portal) : m_portal(portal), m_curl(curl_easy_init())
    {
        m_ca = portal.caFile().toStdString();
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_ca.c_str());
        curl_easy_setopt(m_curl, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 30L);
    }
    ~Client() { curl_easy_cleanup(m_curl); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    long get(const QString& target)
    {
        const std::string url = m_portal.url(target).toStdString();
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(m_curl) != CURLE_OK)
            return 0;
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    const DemoPortal& m_portal;
    CURL* m_curl;
    std::string m_ca;
};

}  // namespace

TEST(PortalLogTest, RequestsOnOneConnectionShareItAndOnlyTheFirstFollowsAHandshake)
{
    DemoPortal portal;
    {
        Client client(portal);
        ASSERT_EQ(client.get(FixturePlan), 200);
        ASSERT_EQ(client.get(FixtureForm), 200);
        ASSERT_EQ(client.get(u"/no/such/page"_s), 404);
    }
    {
        Client other(portal);
        ASSERT_EQ(other.get(FixturePlan), 200);
    }
    const auto log = portal.requests();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].method, u"GET"_s);
    EXPECT_EQ(log[0].target, FixturePlan);
    EXPECT_EQ(log[1].target, FixtureForm);
    EXPECT_EQ(log[2].status, 404);
    EXPECT_EQ(log[0].tls, u"new"_s);
    EXPECT_EQ(log[1].tls, u"-"_s);
    EXPECT_EQ(log[2].tls, u"-"_s);
    EXPECT_TRUE(log[3].handshake());
    EXPECT_EQ(log[0].connection, log[1].connection);
    EXPECT_EQ(log[1].connection, log[2].connection);
    EXPECT_NE(log[3].connection, log[0].connection);
    EXPECT_TRUE(log[0].connection.startsWith(u"127.0.0.1:"_s));
    for (const auto& r : log)
        EXPECT_EQ(r.faults, u"-"_s);
}

TEST(PortalLogTest, TimesShowThePauseBetweenTheEndOfOneAnswerAndTheNextRequest)
{
    DemoPortal portal;
    Client client(portal);
    ASSERT_EQ(client.get(FixturePlan), 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(client.get(FixtureForm), 200);
    const auto log = portal.requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_LE(log[0].arrivalMs, log[0].doneMs);
    EXPECT_LE(log[1].arrivalMs, log[1].doneMs);
    EXPECT_GE(log[1].arrivalMs - log[0].doneMs, 290);
}

TEST(PortalLogTest, ControlAndLogRequestsAreNotLoggedAndResetEmptiesTheLog)
{
    DemoPortal portal;
    portal.fetch(FixturePlan);
    portal.addFault(u"bad-utf8"_s, u"count=1"_s);
    portal.fetch(FixturePlan);
    auto log = portal.requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].faults, u"bad-utf8"_s);
    portal.requests();
    EXPECT_EQ(portal.requests().size(), 2);

    portal.control(u"action=clear-log"_s);
    EXPECT_TRUE(portal.requests().isEmpty());
    portal.fetch(FixturePlan);
    portal.reset();
    EXPECT_TRUE(portal.requests().isEmpty());
}

TEST(PortalLogTest, LogFileHoldsTheSameLines)
{
    DemoPortal portal;
    portal.fetch(FixturePlan);
    portal.addFault(u"fail"_s, u"status=503&count=1"_s);
    portal.fetch(FixtureForm);
    // A request is logged once its last byte has gone out, which may be just
    // after the client has read the answer: wait for the second line.
    QList<QByteArray> lines;
    QElapsedTimer waited;
    waited.start();
    do {
        QFile file(portal.folder() + u"requests.tsv"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        lines = file.readAll().split('\n');
        if (lines.size() >= 4)
            break;
        QThread::msleep(10);
    } while (waited.elapsed() < 10000);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "arrival_ms\tdone_ms\tmethod\ttarget\tstatus\tconnection\ttls\tfaults");
    EXPECT_TRUE(lines[1].contains(QByteArray("\tGET\t" + FixturePlan.toUtf8() + "\t200\t")));
    EXPECT_TRUE(lines[2].contains(QByteArray("\tGET\t" + FixtureForm.toUtf8() + "\t503\t")));
    EXPECT_TRUE(lines[2].endsWith("\tfail"));
}

TEST(PortalStartTest, CertificatesServeBothLoopbackNamesAndTheKeyIsEncrypted)
{
    DemoPortal portal;
    EXPECT_EQ(portal.fetch(u"https://localhost:"_s + QString::number(portal.port()) + FixturePlan).status, 200);

    QFile key(portal.folder() + u"01key.pem"_s);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_TRUE(key.readAll().startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QFile cert(portal.folder() + u"01cert.pem"_s);
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cert.readAll().startsWith("-----BEGIN CERTIFICATE-----"));
    EXPECT_EQ(portal.passphrase().size(), 16);

    // Another portal's CA is not trusted.
    DemoPortal other;
    const std::string ca = other.caFile().toStdString();
    const std::string url = portal.url(FixturePlan).toStdString();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_PEER_FAILED_VERIFICATION);
    curl_easy_cleanup(curl);
}

TEST(PortalStartTest, ClientKeyOpensOnlyWithItsPassPhrase)
{
    DemoPortal portal({u"--require-client-cert"_s, u"--passphrase"_s, u"correct horse"_s});
    EXPECT_EQ(portal.passphrase(), QByteArray("correct horse"));
    const std::string ca = portal.caFile().toStdString();
    const std::string cert = QString(portal.folder() + u"01cert.pem"_s).toStdString();
    const std::string key = QString(portal.folder() + u"01key.pem"_s).toStdString();
    const std::string url = portal.url(FixturePlan).toStdString();
    auto get = [&](const char* pass) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_SSLCERT, cert.c_str());
        curl_easy_setopt(curl, CURLOPT_SSLKEY, key.c_str());
        curl_easy_setopt(curl, CURLOPT_KEYPASSWD, pass);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return code;
    };
    EXPECT_EQ(get("correct horse"), CURLE_OK);
    EXPECT_NE(get("wrong"), CURLE_OK);
}

TEST(PortalStartTest, FixtureFolderGivenAtStartIsServed)
{
    testsupport::TempFolder fixtures;
    ASSERT_TRUE(QDir().mkpath(fixtures.file(u"mine"_s)));
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(fixtures.file(u"mine/"_s + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write(u"fixture.txt"_s,
          "kind = plan-schedule\nkey = Мой ключ\nplan-number = 202600000000000001\nprint-form-id = 77\nyear = base\n"
          "customer = /epz/organization/view/info.html?organizationCode=1\npage = /extra/page.html?x=1 extra.html\n");
    write(u"plan.html"_s, "<html><a href=\"{{BASE}}/x\">?printFormId=77\"</a></html>");
    write(u"customer.html"_s, "customer");
    write(u"extra.html"_s, "extra");

    DemoPortal portal({u"--fixtures"_s, fixtures.path(), u"--no-builtin-fixtures"_s});
    const QStringList links = readResultPage(fetchText(portal, searchTarget(u"мой КЛЮЧ"_s)), portal.baseUrl()).links;
    EXPECT_EQ(links, QStringList{portal.baseUrl() +
                                 u"/epz/orderplan/pg2020/general-info.html?plan-number=202600000000000001"_s});
    EXPECT_EQ(portal.fetch(links.value(0)).body,
              "<html><a href=\"" + portal.baseUrl().toUtf8() + "/x\">?printFormId=77\"</a></html>");
    EXPECT_EQ(portal.fetch(u"/epz/organization/view/info.html?organizationCode=1"_s).body, "customer");
    EXPECT_EQ(portal.fetch(u"/extra/page.html?x=1"_s).body, "extra");
    EXPECT_EQ(portal.fetch(u"/epz/orderplan/os/printForm/view.html?printFormId=77"_s).status,
              404);  // no print-form.html

    write(u"fixture.txt"_s, "kind = plan-schedule\nkey = k\nyear = 2026\n");
    EXPECT_THROW(DemoPortal({u"--fixtures"_s, fixtures.path()}), std::runtime_error);
}
