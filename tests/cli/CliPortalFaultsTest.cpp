// plan-harvester-cli against the demo portal when something is wrong that no
// retry mends, or that must not be taken as the page: each case checks the
// exit status, the log line that says why, and that nothing already written
// is lost (the table's lines, the saved log).

#include "DemoPortalCli.h"

#include "platform/SystemCodePage.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/SilentPortal.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The four fixture plans of 2026, newest first; the first one has five
// positions under registry number 2299000011, the second one's print form
// address holds 0c9e8d7f.
const QString kFixtures = u"ФИКСТУРЫ"_s;
const QString kSecondPrintForm = u"path=/epz/orderplan/purchase-plan/printForm/&contains=0c9e8d7f"_s;

struct FaultCase {
    const char* name;
    // Sets the fault up: portal rules, environment, files of the output folder.
    std::function<void(testsupport::DemoPortal& portal, CliRunner& cli, const QString& out,
                       testsupport::SilentPortal& plain)>
        setUp;
    int exitStatus;
    QString error;       // the message after "Ошибка: " that must be logged (a prefix of it)
    int errorLines;      // how many "Ошибка: " lines in all
    int firstPlanLines;  // lines of plan 2299000011 in the table
    bool requestsSent;   // whether the portal was asked for anything
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliPortalFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        m_portal = std::make_unique<testsupport::DemoPortal>();
        m_portal->installClientCertificate(m_work.path());
    }

    testsupport::TempFolder m_work;
    testsupport::TempFolder m_out;
    std::unique_ptr<testsupport::DemoPortal> m_portal;
    testsupport::SilentPortal m_plain;  // a second server, plain http
};

TEST_P(CliPortalFaults, ExitStatusLogLineAndNothingLost)
{
    const FaultCase& c = GetParam();
    CliRunner cli = portalRunner(m_work.path(), *m_portal);
    c.setUp(*m_portal, cli, m_out.path(), m_plain);

    EXPECT_EQ(cli.run({u"--years"_s, u"2026"_s, u"--dir"_s, m_out.path(), u"--no-workbook"_s, kFixtures}), c.exitStatus)
        << cli.out().toStdString() << cli.err().toStdString();
    const QString out = cli.out();

    // The reason, in the log, as often as it happened.
    const QStringList errors = MessagesAfter(out, u"Ошибка: "_s);
    EXPECT_EQ(errors.size(), c.errorLines) << out.toStdString();
    ASSERT_FALSE(errors.isEmpty()) << out.toStdString();
    EXPECT_TRUE(errors.first().startsWith(c.error)) << errors.first().toStdString();
    EXPECT_EQ(LinesHolding(out, u"Сбор данных завершен"_s).isEmpty(), c.exitStatus != 0);

    // The lines written before stay; the log is saved whole and says so.
    const QStringList tables = testsupport::filesIn(m_out.path(), u"data*.csv"_s);
    if (c.firstPlanLines > 0) {
        ASSERT_EQ(tables.size(), 1);
        int firstPlan = 0;
        for (const QByteArray& line : testsupport::tableLines(m_out.file(tables.first())))
            firstPlan += line.contains("\";\"2299000011\";\"") ? 1 : 0;
        EXPECT_EQ(firstPlan, c.firstPlanLines);
    }
    const QStringList logs = testsupport::filesIn(m_out.path(), u"log-*.txt"_s);
    ASSERT_EQ(logs, MessagesAfter(out, u"Работа завершена, лог записан в "_s));
    QString saved = platform::fromSystemCodePage(testsupport::readFile(m_out.file(logs.first())));
    saved.replace(u"\r\n"_s, u"\n"_s);
    QString shown = out;
    shown.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(saved.toStdString(), shown.toStdString());

    // No page that is not the page was kept as a print form.
    for (const QString& copy : testsupport::filesIn(m_out.path(), u"*.html"_s)) {
        const QByteArray bytes = testsupport::readFile(m_out.file(copy));
        EXPECT_FALSE(bytes.contains("<title>401 ") || bytes.contains("<title>407 ") || bytes.contains("<title>302 "))
            << copy.toStdString();
    }
    // Nothing went over cleartext, and nothing secret reached the log.
    EXPECT_EQ(m_plain.connections(), 0);
    EXPECT_FALSE(out.contains(u"s3cr3t"_s)) << out.toStdString();
    if (!c.requestsSent) {
        EXPECT_TRUE(m_portal->requests().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliPortalFaults,
    ::testing::Values(
        // Answers that are not the page fail the request, which is tried again.
        FaultCase{"UnauthorizedIsRetried",
                  [](testsupport::DemoPortal& p, CliRunner&, const QString&, testsupport::SilentPortal&) {
                      p.addFault(u"fail"_s, kSecondPrintForm + u"&status=401&count=1"_s);
                  },
                  0, u"ERROR ФИКСТУРЫ: Unauthorized"_s, 1, 5, true},
        FaultCase{"ProxyAuthenticationRequiredIsRetried",
                  [](testsupport::DemoPortal& p, CliRunner&, const QString&, testsupport::SilentPortal&) {
                      p.addFault(u"fail"_s, kSecondPrintForm + u"&status=407&count=1"_s);
                  },
                  0, u"ERROR ФИКСТУРЫ: Proxy Authentication Required"_s, 1, 5, true},
        FaultCase{"RedirectWithoutLocationIsRetried",
                  [](testsupport::DemoPortal& p, CliRunner&, const QString&, testsupport::SilentPortal&) {
                      p.addFault(u"redirect"_s, kSecondPrintForm + u"&to=none&count=1"_s);
                  },
                  0, u"ERROR ФИКСТУРЫ: Found"_s, 1, 5, true},
        // Errors that the same request meets again end the run at once.
        FaultCase{"RedirectToPlainHttpEndsTheRun",
                  [](testsupport::DemoPortal& p, CliRunner&, const QString&, testsupport::SilentPortal& plain) {
                      p.addFault(u"redirect"_s, kSecondPrintForm + u"&to=http://127.0.0.1:"_s +
                                                    QString::number(plain.port()) + u"/epz/x"_s);
                  },
                  1, u"ERROR_переадресация на адрес не https не допускается: "_s, 1, 5, true},
        FaultCase{"UnknownCertificateAuthorityEndsTheRun",
                  [](testsupport::DemoPortal& p, CliRunner& cli, const QString&, testsupport::SilentPortal&) {
                      // A trust store that holds no CA of the portal's: the client's own certificate.
                      cli.setEnvironment(u"PLAN_HARVESTER_CA_FILE"_s, p.folder() + u"01cert.pem"_s);
                  },
                  1, u"ERROR_"_s, 1, 0, false},
        FaultCase{"MissingTrustStoreEndsTheRun",
                  [](testsupport::DemoPortal&, CliRunner& cli, const QString& out, testsupport::SilentPortal&) {
                      cli.setEnvironment(u"PLAN_HARVESTER_CA_FILE"_s, out + u"no-such-ca.pem"_s);
                  },
                  1, u"ERROR_"_s, 1, 0, false},
        // The portal address and proxy.txt are checked before anything is sent.
        FaultCase{"PortalAddressWithPasswordIsRefused",
                  [](testsupport::DemoPortal& p, CliRunner& cli, const QString&, testsupport::SilentPortal&) {
                      QString address = p.baseUrl();
                      address.replace(u"https://"_s, u"https://user:s3cr3t@"_s);
                      cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s, address);
                  },
                  1, u"ERROR_адрес портала \"https://user:***@127.0.0.1:"_s, 1, 0, false},
        FaultCase{"PlainHttpPortalAddressIsRefused",
                  [](testsupport::DemoPortal&, CliRunner& cli, const QString&, testsupport::SilentPortal& plain) {
                      cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s,
                                         u"http://127.0.0.1:"_s + QString::number(plain.port()));
                  },
                  1, u"ERROR_адрес портала \"http://127.0.0.1:"_s, 1, 0, false},
        FaultCase{"PortalAddressWithPathIsRefused",
                  [](testsupport::DemoPortal& p, CliRunner& cli, const QString&, testsupport::SilentPortal&) {
                      cli.setEnvironment(u"PLAN_HARVESTER_PORTAL"_s, p.baseUrl() + u"/epz"_s);
                  },
                  1, u"ERROR_адрес портала \"https://127.0.0.1:"_s, 1, 0, false},
        FaultCase{"ProxyFileWithoutColonIsRefused",
                  [](testsupport::DemoPortal&, CliRunner&, const QString& out, testsupport::SilentPortal&) {
                      testsupport::writeFile(out + u"proxy.txt"_s, "\r\n127.0.0.1 8080\r\n");
                  },
                  1, u"ERROR_файл proxy.txt не в виде хост:порт, его первая непустая строка: \"127.0.0.1 8080\""_s, 1,
                  0, false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A log that cannot be written whole is reported as not saved, and the run
// exits non-zero although it completed. The file size limit lets the table
// (its header: no plan is found) be written and stops the log, whose lines
// repeat the long key phrase.
TEST(CliLogNotSaved, CompletedRunWhoseLogCannotBeWrittenExitsWithOne)
{
    testsupport::DemoPortal portal;
    testsupport::TempFolder work;
    testsupport::TempFolder out;
    CliRunner cli(work.path(), portal.baseUrl());
    cli.setEnvironment(u"PLAN_HARVESTER_CA_FILE"_s, portal.caFile());
    cli.limitFileSize(4096);
    const QString key = QString(600, u'Я');
    EXPECT_EQ(cli.run({u"--dir"_s, out.path(), u"--no-workbook"_s, key}), 1)
        << cli.out().toStdString() << cli.err().toStdString();

    const QString shown = cli.out();
    EXPECT_EQ(MessagesAfter(shown, u"Сбор данных завершен"_s).size(), 1) << shown.toStdString();
    EXPECT_TRUE(MessagesAfter(shown, u"Работа завершена, лог записан в "_s).isEmpty()) << shown.toStdString();
    const QStringList notSaved = MessagesAfter(shown, u"Работа завершена, лог не записан: не удалось записать файл "_s);
    ASSERT_EQ(notSaved.size(), 1) << shown.toStdString();
    // The system's own reason.
    EXPECT_TRUE(notSaved.first().endsWith(u": "_s + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << notSaved.first().toStdString();
    // The table was written whole: its header.
    const QStringList tables = testsupport::filesIn(out.path(), u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(testsupport::tableLines(out.file(tables.first())).size(), 1);
}

}  // namespace

namespace {

// A file-size limit (a disk that takes no bigger file) does not kill the
// process: the table's write fails with the system's reason, the run ends as
// failed through its cleanup, and its report and its whole log are written.
TEST(CliFileSizeLimit, TableCutByTheLimitEndsTheRunWithItsReasonReportAndLog)
{
    testsupport::DemoPortal portal;
    testsupport::TempFolder work;
    testsupport::TempFolder out;
    portal.installClientCertificate(work.path());
    CliRunner cli(work.path(), portal.baseUrl());
    cli.setEnvironment(u"PLAN_HARVESTER_CA_FILE"_s, portal.caFile());
    cli.setEnvironment(u"PLAN_HARVESTER_KEY_PASSPHRASE"_s, QString::fromUtf8(portal.passphrase()));
    // The customer with the 7000-position plan-schedule: its table passes
    // 256 KB long before its log does.
    constexpr qint64 kLimit = 256 * 1024;
    cli.limitFileSize(kLimit);
    EXPECT_EQ(cli.run({u"--dir"_s, out.path(), u"--no-workbook"_s, u"7536000100"_s}), 1)
        << cli.out().toStdString() << cli.err().toStdString();
    EXPECT_TRUE(cli.exitedNormally());

    const QStringList tables = testsupport::filesIn(out.path(), u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    const QString shown = cli.out();
    const QStringList errors = MessagesAfter(shown, u"Ошибка: "_s);
    ASSERT_EQ(errors.size(), 1) << shown.toStdString();
    EXPECT_EQ(errors.first(), u"ERROR_Не удалось записать в файл "_s + out.file(tables.first()) + u": "_s +
                                  QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(testsupport::readFile(out.file(tables.first())).size(), kLimit);
    // The report, announced and whole; the log, announced and ending with that line.
    const QStringList reports = testsupport::filesIn(out.path(), u"report-*.json"_s);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(MessagesAfter(shown, u"Отчет о сборе записан в "_s), reports);
    EXPECT_TRUE(testsupport::readFile(out.file(reports.first())).contains("\"end\": \"failed\""));
    const QStringList saved = MessagesAfter(shown, u"Работа завершена, лог записан в "_s);
    ASSERT_EQ(saved.size(), 1) << shown.toStdString();
    EXPECT_EQ(testsupport::filesIn(out.path(), u"log-*.txt"_s), saved);
    const QString logText = platform::fromSystemCodePage(testsupport::readFile(out.file(saved.first())));
    EXPECT_TRUE(logText.endsWith(u"Работа завершена, лог записан в "_s + saved.first() + u"\r\n"_s));
    EXPECT_TRUE(cli.err().contains(u"plan-harvester-cli: failed"_s)) << cli.err().toStdString();
}

}  // namespace
