// Whole runs that send no request: blank key lists, a run stopped before it
// begins, failures before the first request. The portal base is never contacted.
#include "tests/support/Files.h"
#include "tests/support/RunHarness.h"

#include "platform/SystemCodePage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kNoCertificate =
    u"Файлы сертификата клиента 01cert.pem и 01key.pem не найдены, работаем без сертификата клиента"_s;

// The log without the client certificate line, which depends on the working directory.
QStringList withoutCertificateLine(QStringList log)
{
    log.removeAll(kNoCertificate);
    return log;
}

// The saved log is the log box line by line with CR LF, and its last line names it.
void expectLogSaved(const RunHarness& h)
{
    const QStringList files = h.logFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(u"^log--?\\d+\\.txt$"_s).match(files.first()).hasMatch())
        << files.first().toStdString();
    const QStringList lines = h.frontEnd.logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(u": Работа завершена, лог записан в "_s + files.first()));
    EXPECT_EQ(h.readFile(files.first()), platform::toSystemCodePage(lines.join(u"\r\n"_s) + u"\r\n"_s));
}

TEST(ScraperTest, BlankKeyLinesCompleteWithoutARequest)
{
    RunHarness h;
    h.controls.keyLines = {QString(), u"  "_s, u"\t"_s};
    const RunOutcome out = h.runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(out.result, u"ok"_s);
    const QStringList log = withoutCertificateLine(out.log);
    ASSERT_EQ(log.size(), 5) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(log.at(0), u"Начинаем работу."_s);
    EXPECT_EQ(log.at(1), u"Запускаем выгрузку данных по списку ключевых фраз"_s);
    EXPECT_TRUE(log.at(2).startsWith(u"Данные будут записываться в файл "_s));
    EXPECT_EQ(log.at(3), u"Сбор данных завершен"_s);
    EXPECT_TRUE(log.at(4).startsWith(u"Работа завершена, лог записан в log-"_s));
    // One step per line, then the reset of the end.
    const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 3}};
    EXPECT_EQ(h.frontEnd.progressReports(), expected);
    EXPECT_TRUE(out.inputsEnabled);
    EXPECT_EQ(out.connections, 0);
    expectLogSaved(h);
    EXPECT_EQ(QDir(h.folder()).entryList({u"*.xlsx"_s}, QDir::Files).size(), 0);
}

TEST(ScraperTest, RunStoppedBeforeItBeginsEndsThroughTheCleanup)
{
    RunHarness h;
    h.controls.keyLines = {u"7530000048"_s};
    std::unique_ptr<harvest::TScraper> run = h.makeRun();
    run->hold();
    run->setTerminated();
    EXPECT_FALSE(run->isHeld());
    run->start();
    const RunOutcome out = h.finish(*run);

    EXPECT_EQ(out.end, harvest::TScraper::End::Stopped);
    const QStringList log = withoutCertificateLine(out.log);
    ASSERT_EQ(log.size(), 2) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(log.at(0), u"Начинаем работу."_s);
    EXPECT_TRUE(log.at(1).startsWith(u"Работа завершена, лог записан в "_s));
    EXPECT_TRUE(out.inputsEnabled);
    EXPECT_EQ(QDir(h.folder()).entryList({u"data*.csv"_s}, QDir::Files).size(), 0);
    expectLogSaved(h);
}

struct ProxyCase {
    const char* name;
    QByteArray file;
    QString proxyLine;    // empty: no proxy line expected
    QString failureLine;  // empty: the run completes
};

class ScraperProxyFileTest : public testing::TestWithParam<ProxyCase> {};

TEST_P(ScraperProxyFileTest, ProxyLineIsLoggedAndUnusableOnesEndTheRunCleanly)
{
    RunHarness h;
    h.controls.keyLines = {u" "_s};
    ASSERT_TRUE(testsupport::writeFile(h.folder() + u"proxy.txt"_s, GetParam().file));
    const RunOutcome out = h.runToEnd();
    const QStringList log = withoutCertificateLine(out.log);

    if (GetParam().proxyLine.isEmpty())
        EXPECT_FALSE(log.join(u"\n"_s).contains(u"Используем прокси"_s));
    else
        EXPECT_EQ(log.at(1), GetParam().proxyLine);
    if (GetParam().failureLine.isEmpty()) {
        EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    } else {
        EXPECT_EQ(out.end, harvest::TScraper::End::Failed);
        // "Начинаем работу.", the proxy line if any, the failure, the saved log.
        const qsizetype failureAt = GetParam().proxyLine.isEmpty() ? 1 : 2;
        ASSERT_EQ(log.size(), failureAt + 2) << log.join(u"\n"_s).toStdString();
        EXPECT_EQ(log.at(failureAt), GetParam().failureLine);
        EXPECT_EQ(QDir(h.folder()).entryList({u"data*.csv"_s}, QDir::Files).size(), 0);
    }
    EXPECT_TRUE(out.inputsEnabled);
    expectLogSaved(h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScraperProxyFileTest,
    testing::Values(ProxyCase{"HostAndPort", "127.0.0.1:3128\r\n", u"Используем прокси 127.0.0.1:3128"_s, {}},
                    ProxyCase{"EmptyFile", "", {}, {}}, ProxyCase{"BlankLinesOnly", "\r\n \r\n", {}, {}},
                    ProxyCase{"BlankLineFirst", "\r\n127.0.0.1:3128", u"Используем прокси 127.0.0.1:3128"_s, {}},
                    // A proxy the user set but wrote wrong is refused, never ignored.
                    ProxyCase{"NoColon",
                              "127.0.0.1\r\n",
                              {},
                              u"Ошибка: ERROR_файл proxy.txt не в виде хост:порт, его первая непустая строка: "
                              u"\"127.0.0.1\""_s},
                    ProxyCase{"HostBlankPort",
                              "proxy.corp 8080",
                              {},
                              u"Ошибка: ERROR_файл proxy.txt не в виде хост:порт, его первая непустая строка: "
                              u"\"proxy.corp 8080\""_s},
                    ProxyCase{"SecondColon", "127.0.0.1:3128:1", u"Используем прокси 127.0.0.1:3128:1"_s,
                              u"Ошибка: ERROR_неверный порт прокси-сервера в proxy.txt: \"3128:1\""_s},
                    ProxyCase{"BlankBeforePort", "127.0.0.1: 3128", u"Используем прокси 127.0.0.1: 3128"_s,
                              u"Ошибка: ERROR_неверный порт прокси-сервера в proxy.txt: \" 3128\""_s},
                    // User info before the host: the proxy's credentials, the password never shown.
                    ProxyCase{"UserBeforeHost", "user@evil.test:80", u"Используем прокси ***@evil.test:80"_s, {}},
                    ProxyCase{"UserAndPasswordBeforeHost",
                              "user:s3cr3t@127.0.0.1:3128",
                              u"Используем прокси user:***@127.0.0.1:3128"_s,
                              {}},
                    ProxyCase{"PasswordAndBadHost", "user:s3cr3t@evil/x:80", u"Используем прокси user:***@evil/x:80"_s,
                              u"Ошибка: ERROR_неверное имя прокси-сервера в proxy.txt: \"evil/x\""_s}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

TEST(ScraperTest, TableThatCannotBeCreatedFailsTheRunAndUnlocks)
{
    RunHarness h;
    h.controls.keyLines = {u"7530000048"_s};
    h.settings.folder = h.folder() + u"missing/"_s;
    const RunOutcome out = h.runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Failed);
    EXPECT_TRUE(out.result.startsWith(u"ERROR_"_s)) << out.result.toStdString();
    const QStringList log = withoutCertificateLine(out.log);
    EXPECT_TRUE(log.contains(u"Ошибка: "_s + out.result));
    EXPECT_FALSE(log.contains(u"Сбор данных завершен"_s));
    // The log cannot be saved into a missing folder: the log says so, and
    // never that it was saved.
    EXPECT_TRUE(log.last().startsWith(u"Работа завершена, лог не записан: не удалось записать файл "_s +
                                      h.settings.folder + u"log-"_s))
        << log.last().toStdString();
    EXPECT_FALSE(log.join(u"\n"_s).contains(u"лог записан"_s));
    EXPECT_TRUE(out.inputsEnabled);
    EXPECT_EQ(h.frontEnd.progressReports().back().first, 0);
}

TEST(RunSettingsTest, TimeOutAndRetryPauseDefaultToTheRunsOwnValues)
{
    const harvest::RunSettings settings;
    EXPECT_EQ(settings.inactivityTimeoutSeconds, 120);
    EXPECT_EQ(settings.retryPauseMs, 1000);
}

// The test suite shortens the pause of whole programs through the
// environment; only a whole number from 0 to the usual pause is taken.
TEST(RunSettingsTest, TestRetryPauseComesFromTheEnvironmentWithinBounds)
{
    const struct {
        const char* value;  // nullptr: not set
        int pause;
    } cases[] = {{nullptr, 1000}, {"0", 0},     {"50", 50}, {"1000", 1000},
                 {"1001", 1000},  {"-1", 1000}, {"", 1000}, {"5x", 1000}};
    for (const auto& c : cases) {
        if (c.value != nullptr)
            qputenv("PLAN_HARVESTER_TEST_RETRY_PAUSE_MS", c.value);
        else
            qunsetenv("PLAN_HARVESTER_TEST_RETRY_PAUSE_MS");
        EXPECT_EQ(harvest::RunSettings::fromEnvironment().retryPauseMs, c.pause) << (c.value ? c.value : "unset");
    }
    qunsetenv("PLAN_HARVESTER_TEST_RETRY_PAUSE_MS");
}

// The log file is the run's own: a run whose front end has gone away (the
// window closed) still ends through its cleanup and saves every line it
// logged, with the line that names the file last.
TEST(ScraperTest, RunWhoseFrontEndIsGoneStillSavesItsLog)
{
    if (!testsupport::systemCodePageHoldsCyrillic())
        GTEST_SKIP() << "the log file is written in the system's code page, which holds no Cyrillic here";
    RunHarness h;
    h.controls.keyLines = {u"  "_s};
    h.frontEnd.detach();
    const RunOutcome out = h.runToEnd();

    EXPECT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_TRUE(out.log.isEmpty());
    const QStringList files = h.logFiles();
    ASSERT_EQ(files.size(), 1);
    const QStringList saved = testsupport::messagesOf(
        platform::fromSystemCodePage(h.readFile(files.first())).split(u"\r\n"_s, Qt::SkipEmptyParts));
    const QStringList lines = withoutCertificateLine(saved);
    ASSERT_EQ(lines.size(), 5) << lines.join(u"\n"_s).toStdString();
    EXPECT_EQ(lines.at(0), u"Начинаем работу."_s);
    EXPECT_EQ(lines.at(1), u"Запускаем выгрузку данных по списку ключевых фраз"_s);
    EXPECT_TRUE(lines.at(2).startsWith(u"Данные будут записываться в файл "_s));
    EXPECT_EQ(lines.at(3), u"Сбор данных завершен"_s);
    EXPECT_EQ(lines.at(4), u"Работа завершена, лог записан в "_s + files.first());
}

}  // namespace
