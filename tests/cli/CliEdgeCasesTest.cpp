// plan-harvester-cli against the demo portal when its inputs or the portal are
// hostile: secrets in the portal address or proxy.txt never reach the log, the
// report, the journal, standard output or standard error; a blank portal
// setting, a pipe named proxy.txt, a body over the size limit and a result page
// that is not the portal's each end as they must, with the log line that says
// why; the report counts every redirect the portal answered.

#include "DemoPortalCli.h"

#include "platform/SystemCodePage.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TinyProxy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Four fixture plans of 2026; the search page is small, a print form is larger.
const QString kFixtures = u"ФИКСТУРЫ"_s;

class CliEdge : public DemoPortalCli {
protected:
    QStringList Arguments(const QStringList& more = {}) const
    {
        return QStringList{u"--years"_s, u"2026"_s, u"--dir"_s, m_out.path(), u"--no-workbook"_s} + more +
               QStringList{kFixtures};
    }
    // Every file the run wrote into the output folder, each whole (proxy.txt is the input).
    QByteArray WrittenFiles() const
    {
        QByteArray all;
        for (const QString& name : testsupport::filesIn(m_out.path(), u"*"_s)) {
            if (name != u"proxy.txt"_s)
                all += testsupport::readFile(m_out.file(name));
        }
        return all;
    }
    QJsonObject Report() const
    {
        const QStringList reports = testsupport::filesIn(m_out.path(), u"report-*.json"_s);
        EXPECT_EQ(reports.size(), 1);
        return reports.isEmpty() ? QJsonObject()
                                 : QJsonDocument::fromJson(testsupport::readFile(m_out.file(reports.first()))).object();
    }
};

// ---- Secrets ------------------------------------------------------------------

struct SecretCase {
    const char* name;
    // Sets the secret up: the environment, proxy.txt in out; a proxy when one is needed.
    std::function<void(CliEdge& test, CliRunner& cli, const QString& out, std::unique_ptr<TinyProxy>& proxy)> setUp;
    int exitStatus;
    QString logLine;  // a log message that must stand in the log (after its time stamp), PORT and PROXY filled in
};

void PrintTo(const SecretCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliSecrets : public CliEdge, public ::testing::WithParamInterface<SecretCase> {
public:
    QString portalWith(const QString& userInfo) const
    {
        QString address = m_portal->baseUrl();
        return address.replace(u"https://"_s, u"https://"_s + userInfo);
    }
};

TEST_P(CliSecrets, NoPasswordReachesAnyOutput)
{
    const SecretCase& c = GetParam();
    CliRunner cli = Runner();
    std::unique_ptr<TinyProxy> proxy;
    c.setUp(*this, cli, m_out.path(), proxy);
    EXPECT_EQ(cli.run(Arguments()), c.exitStatus) << cli.out().toStdString() << cli.err().toStdString();

    QString expected = c.logLine;
    expected.replace(u"PORT"_s, QString::number(m_portal->port()));
    if (proxy)
        expected.replace(u"PROXY"_s, QString::number(proxy->port()));
    const QString out = cli.out();
    EXPECT_EQ(LinesHolding(out, u": "_s + expected).size(), 1) << out.toStdString();
    // Every secret of the cases ends in "cr3t" in every form it is written in.
    EXPECT_FALSE(out.contains(u"cr3t"_s)) << out.toStdString();
    EXPECT_FALSE(cli.err().contains(u"cr3t"_s)) << cli.err().toStdString();
    const QByteArray files = WrittenFiles();
    EXPECT_FALSE(files.contains("cr3t"));
    EXPECT_FALSE(platform::fromSystemCodePage(files).contains(u"cr3t"_s));
    // The log and the report were written (the journal too, when the run got that far).
    EXPECT_EQ(testsupport::filesIn(m_out.path(), u"log-*.txt"_s).size(), 1);
    EXPECT_FALSE(Report().isEmpty());
    if (proxy && c.exitStatus == 0) {
        EXPECT_GE(proxy->tunnelsTo(u"127.0.0.1:"_s + QString::number(m_portal->port())), 1)
            << proxy->log().toStdString();
    }
}

const QString kAddressForm = u"; нужен адрес вида https://сервер или https://сервер:порт"_s;

INSTANTIATE_TEST_SUITE_P(
    Cli, CliSecrets,
    ::testing::Values(
        SecretCase{"PortalAddressWithPassword",
                   [](CliEdge& t, CliRunner& cli, const QString&, std::unique_ptr<TinyProxy>&) {
                       cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s,
                                          static_cast<CliSecrets&>(t).portalWith(u"user:s3cr3t@"_s));
                   },
                   1,
                   u"Ошибка: ERROR_адрес портала \"https://user:***@127.0.0.1:PORT\" не подходит: имя пользователя "
                   u"и пароль в адресе не допускаются"_s +
                       kAddressForm},
        SecretCase{"PortalAddressInPercentForms",
                   [](CliEdge& t, CliRunner& cli, const QString&, std::unique_ptr<TinyProxy>&) {
                       cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s,
                                          static_cast<CliSecrets&>(t).portalWith(u"us%40er:s3%40cr3t@"_s));
                   },
                   1,
                   u"Ошибка: ERROR_адрес портала \"https://us%40er:***@127.0.0.1:PORT\" не подходит: имя "
                   u"пользователя и пароль в адресе не допускаются"_s +
                       kAddressForm},
        SecretCase{"PortalAddressWithSeparatorInPercentForm",
                   [](CliEdge& t, CliRunner& cli, const QString&, std::unique_ptr<TinyProxy>&) {
                       QString address = static_cast<CliSecrets&>(t).portalWith(u"user:s3cr3t@"_s);
                       cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s, address.replace(u"@"_s, u"%40"_s));
                   },
                   1,
                   u"Ошибка: ERROR_адрес портала \"https://user:***%40127.0.0.1:PORT\" не подходит: адрес не "
                   u"разбирается"_s +
                       kAddressForm},
        SecretCase{"ProxyWithCredentials",
                   [](CliEdge&, CliRunner&, const QString& out, std::unique_ptr<TinyProxy>& proxy) {
                       proxy = std::make_unique<TinyProxy>(u"user"_s, u"s3cr3t"_s);
                       testsupport::writeFile(out + u"proxy.txt"_s,
                                              "user:s3cr3t@127.0.0.1:" + QByteArray::number(proxy->port()) + "\r\n");
                   },
                   0, u"Используем прокси user:***@127.0.0.1:PROXY"_s},
        SecretCase{"ProxyWithCredentialsInPercentForms",
                   [](CliEdge&, CliRunner&, const QString& out, std::unique_ptr<TinyProxy>& proxy) {
                       proxy = std::make_unique<TinyProxy>(u"user"_s, u"s3cr3t"_s);
                       testsupport::writeFile(out + u"proxy.txt"_s, "%75ser:s3%63r3t@127.0.0.1:" +
                                                                        QByteArray::number(proxy->port()) + "\r\n");
                   },
                   0, u"Используем прокси %75ser:***@127.0.0.1:PROXY"_s},
        // A wrong password: the proxy refuses every request, which fails for good.
        SecretCase{"ProxyRefusingThePassword",
                   [](CliEdge&, CliRunner&, const QString& out, std::unique_ptr<TinyProxy>& proxy) {
                       proxy = std::make_unique<TinyProxy>(u"user"_s, u"other"_s);
                       testsupport::writeFile(out + u"proxy.txt"_s,
                                              "user:s3cr3t@127.0.0.1:" + QByteArray::number(proxy->port()));
                   },
                   4, u"Используем прокси user:***@127.0.0.1:PROXY"_s},
        SecretCase{"ProxyLineWithoutPort",
                   [](CliEdge&, CliRunner&, const QString& out, std::unique_ptr<TinyProxy>&) {
                       testsupport::writeFile(out + u"proxy.txt"_s, "user:s3cr3t@127.0.0.1\n");
                   },
                   1,
                   u"Ошибка: ERROR_файл proxy.txt не в виде хост:порт, его первая непустая строка: "
                   u"\"user:***@127.0.0.1\""_s},
        SecretCase{"ProxyWithCredentialsAndBadPort",
                   [](CliEdge&, CliRunner&, const QString& out, std::unique_ptr<TinyProxy>&) {
                       testsupport::writeFile(out + u"proxy.txt"_s, "user:s3cr3t@127.0.0.1:port\n");
                   },
                   1, u"Ошибка: ERROR_неверный порт прокси-сервера в proxy.txt: \"port\""_s}),
    [](const ::testing::TestParamInfo<SecretCase>& info) { return std::string(info.param.name); });

// ---- Refusals before a run ----------------------------------------------------------

// A portal setting that is set but blank is refused at start (exit 2): no run,
// no file, nothing sent, never the build's address.
TEST_F(CliEdge, BlankPortalSettingIsRefusedAtStart)
{
    for (const QString& value : {QString(), u"   "_s, u"\t"_s}) {
        SCOPED_TRACE(value.toStdString());
        CliRunner cli = Runner();
        cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s, value);
        EXPECT_EQ(cli.run(Arguments()), 2);
        EXPECT_EQ(cli.err(),
                  u"plan-harvester-cli: переменная окружения PLAN_HARVESTER_PORTAL задана, но пуста: адрес "
                  u"портала не задан; задайте адрес вида https://сервер или уберите переменную\n"_s);
        EXPECT_EQ(cli.out(), QString());
        EXPECT_TRUE(testsupport::filesIn(m_out.path(), u"*"_s).isEmpty());
    }
    EXPECT_TRUE(m_portal->requests().isEmpty());
}

// A named pipe called proxy.txt is refused at once (nobody writes into it):
// the run fails with the cause, sends nothing, and keeps its log and report.
TEST_F(CliEdge, NamedPipeAsProxyFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_out.file(u"proxy.txt"_s)).constData(), 0600), 0);
    CliRunner cli = Runner();
    EXPECT_EQ(cli.run(Arguments()), 1) << cli.out().toStdString() << cli.err().toStdString();
    EXPECT_EQ(MessagesAfter(cli.out(), u"Ошибка: "_s),
              QStringList{u"ERROR_Не удалось прочитать файл proxy.txt: это не обычный файл (именованный канал, "
                          u"устройство или сокет), такой файл не читается"_s});
    EXPECT_TRUE(m_portal->requests().isEmpty());
    EXPECT_EQ(Report()[u"end"_s].toString(), u"failed"_s);
}

// ---- The portal -------------------------------------------------------------------------

// The report counts each redirect the portal answered as a request: its
// `requests` equal the portal's own log.
TEST_F(CliEdge, ReportCountsEveryRedirectAsARequest)
{
    m_portal->addFault(u"redirect"_s, u"path=/epz/orderplan/search/&hops=3&count=1"_s);
    CliRunner cli = Runner();
    EXPECT_EQ(cli.run(Arguments()), 0) << cli.out().toStdString();
    const qsizetype answered = m_portal->requests().size();
    EXPECT_EQ(Report()[u"requests"_s].toInt(), answered);
    EXPECT_EQ(Report()[u"keyPhrases"_s].toArray().at(0)[u"searchRequests"_s].toInt(), 4);
}

// A result page without the portal's markers is a warning (exit 4 with
// --strict), told apart from a search that found nothing in the report.
TEST_F(CliEdge, ResultPageWithoutThePortalsMarkersIsAWarning)
{
    struct Case {
        bool strict;
        int exitStatus;
    };
    for (const Case c : {Case{false, 0}, Case{true, 4}}) {
        SCOPED_TRACE(c.strict);
        m_portal->addFault(u"no-markers"_s, u"path=/epz/orderplan/search/&count=1"_s);
        testsupport::TempFolder out;
        CliRunner cli = Runner();
        QStringList arguments{u"--dir"_s, out.path(), u"--no-workbook"_s, kFixtures};
        if (c.strict)
            arguments.prepend(u"--strict"_s);
        EXPECT_EQ(cli.run(arguments), c.exitStatus) << cli.out().toStdString();
        EXPECT_EQ(MessagesAfter(cli.out(), u"Предупреждение: "_s),
                  QStringList{u"по ключевой фразе <ФИКСТУРЫ> страница результатов поиска 1 не похожа на страницу "
                              u"портала: на ней нет ни числа найденных записей, ни слов \"Поиск не дал результатов\"; "
                              u"планы с нее не собраны; возможно, страницы портала изменились"_s})
            << cli.out().toStdString();
        EXPECT_EQ(MessagesAfter(cli.out(), u"Проверка сбора: "_s), QStringList{u"предупреждений: 1"_s});
        const QStringList reports = testsupport::filesIn(out.path(), u"report-*.json"_s);
        ASSERT_EQ(reports.size(), 1);
        const QJsonObject key = QJsonDocument::fromJson(testsupport::readFile(out.file(reports.first())))
                                    .object()[u"keyPhrases"_s]
                                    .toArray()
                                    .at(0)
                                    .toObject();
        EXPECT_EQ(key[u"unrecognisedPages"_s].toArray(), QJsonArray{u"1"_s});
        EXPECT_FALSE(key[u"noResults"_s].toBool());
        EXPECT_EQ(key[u"warnings"_s].toArray().at(0)[u"kind"_s].toString(), u"not-a-result-page"_s);
    }
}

// A body over the size limit fails its request once, without the ten
// repeats, and the data it would have given is missing (exit 4); the run goes on.
TEST_F(CliEdge, BodyOverTheLimitFailsOnceAndTheRunGoesOn)
{
    CliRunner cli = Runner();
    cli.setEnvironment(u"PLAN_HARVESTER_TEST_RESPONSE_LIMIT_BYTES"_s, u"1000"_s);
    EXPECT_EQ(cli.run(Arguments()), 4) << cli.out().toStdString();
    const QString out = cli.out();
    EXPECT_EQ(MessagesAfter(out, u"Ошибка: "_s),
              QStringList{u"ERROR ФИКСТУРЫ: ответ больше предела в 1000 байт, его прием прерван; запрос не "
                          u"повторяется"_s})
        << out.toStdString();
    EXPECT_EQ(LinesHolding(out,
                           u"ФИКСТУРЫ: страница 1 не загрузилась, запрос не повторялся, поиск по ключевой "
                           u"фразе прекращен"_s)
                  .size(),
              1);
    EXPECT_EQ(m_portal->requests().size(), 1);
    EXPECT_EQ(Report()[u"failedRequests"_s].toInt(), 1);
    EXPECT_EQ(Report()[u"retries"_s].toInt(), 0);
    EXPECT_TRUE(Report()[u"dataMissing"_s].toBool());
}

}  // namespace
