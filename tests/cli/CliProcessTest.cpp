// plan-harvester-cli as a process, where no portal page is needed: wrong
// usage, a run that fails, stops on signals, the output folder, the key files.
// The portal address is always a loopback server of the test's own.

#include "CliRunner.h"

#include "platform/SystemCodePage.h"
#include "tests/support/SilentPortal.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kDemoKey = u"7530000048"_s;
const QString kSavedLog = u"Работа завершена, лог записан в "_s;
const QString kCompleted = u"Сбор данных завершен"_s;
const QString kStopping = u"Останавливаем работу"_s;
const QString kLoading = u"Загружаем ссылку "_s;

QString Search(const QString& phrase)
{
    return u"Делаем поиск по ключевой фразе <"_s + phrase + u">"_s;
}

// Each test gets a working folder (where the client certificate would be
// looked up) and a portal that accepts connections and answers nothing.
class CliProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        ASSERT_NE(m_portal.port(), 0);
    }

    CliRunner Runner() { return CliRunner(m_work.path(), m_portal.baseUrl()); }
    QString Work(const QString& name) const { return m_work.filePath(name); }

    QTemporaryDir m_work;
    testsupport::SilentPortal m_portal;
};

// ---- Wrong usage ------------------------------------------------------------

struct UsageCase {
    const char* name;
    QStringList arguments;
    QString message;  // what standard error holds
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliUsage : public CliProcess, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, ExitsWithTwoAndAMessageAndStartsNoRun)
{
    ASSERT_TRUE(testsupport::writeFile(Work(u"blank.txt"_s), "\r\n  \r\n\t\r\n"));
    CliRunner cli = Runner();
    QStringList arguments = GetParam().arguments;
    arguments.replaceInStrings(u"WORK/"_s, m_work.path() + u"/"_s);
    arguments << u"--dir"_s << Work(u"out"_s);
    EXPECT_EQ(cli.run(arguments), 2);
    EXPECT_TRUE(cli.err().contains(GetParam().message)) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().contains(u"--help"_s)) << cli.err().toStdString();
    EXPECT_EQ(cli.out(), QString());
    EXPECT_FALSE(QFileInfo::exists(Work(u"out"_s)));
    EXPECT_EQ(m_portal.connections(), 0);
}

const QString kEmptyList = u"Внесите ключевые фразы для поиска на сайте в список!"_s;

INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsage,
    ::testing::Values(
        UsageCase{"NoKeyPhrase", {}, kEmptyList},
        UsageCase{"BlankKeyPhrasesOnly", {u""_s, u"   "_s, u"\t"_s}, kEmptyList},
        UsageCase{"KeyFileOfBlankLines", {u"--keys"_s, u"WORK/blank.txt"_s}, kEmptyList},
        UsageCase{"MissingKeyFile", {u"--keys"_s, u"WORK/none.txt"_s, kDemoKey}, u"cannot read the key file"_s},
        UsageCase{
            "MissingSubjectsFile", {u"--subjects"_s, u"WORK/none.txt"_s, kDemoKey}, u"cannot read the subjects file"_s},
        // A list larger than any real one is refused before it is read whole.
        UsageCase{
            "KeyFileThatNeverEnds", {u"--keys"_s, u"/dev/zero"_s}, u"файл больше 64 МБ, такой файл не читается"_s},
        UsageCase{"SubjectsFileThatNeverEnds",
                  {u"--subjects"_s, u"/dev/zero"_s, kDemoKey},
                  u"файл больше 64 МБ, такой файл не читается"_s},
        UsageCase{"UnknownOption", {u"--fast"_s, kDemoKey}, u"unknown option --fast"_s},
        UsageCase{"BadYears",
                  {u"--years"_s, u"2027-2025"_s, kDemoKey},
                  u"--years: the first year 2027 is after the last year 2025"_s}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST_F(CliProcess, HelpAndVersionExitWithZero)
{
    CliRunner help = Runner();
    EXPECT_EQ(help.run({u"--help"_s}), 0);
    EXPECT_TRUE(help.out().startsWith(u"Usage: plan-harvester-cli [options] [KEY_PHRASE ...]"_s));

    CliRunner version = Runner();
    EXPECT_EQ(version.run({u"--version"_s}), 0);
    EXPECT_EQ(version.out(), u"plan-harvester-cli " PH_VERSION "\n"_s);
    EXPECT_EQ(m_portal.connections(), 0);
}

// ---- A run that fails -----------------------------------------------------------

TEST_F(CliProcess, FolderThatCannotBeMadeFailsTheRunWithOne)
{
    ASSERT_TRUE(testsupport::writeFile(Work(u"file"_s), "x"));
    CliRunner cli = Runner();
    EXPECT_EQ(cli.run({u"--dir"_s, Work(u"file/out"_s), kDemoKey}), 1) << cli.err().toStdString();

    const QStringList errors = MessagesAfter(cli.out(), u"Ошибка: "_s);
    ASSERT_EQ(errors.size(), 1) << cli.out().toStdString();
    EXPECT_TRUE(errors.first().startsWith(u"ERROR_"_s)) << errors.first().toStdString();
    EXPECT_TRUE(LinesHolding(cli.out(), kCompleted).isEmpty());
    EXPECT_TRUE(cli.err().contains(u"cannot create the folder"_s)) << cli.err().toStdString();
    EXPECT_EQ(m_portal.connections(), 0);
}

// ---- Stop ---------------------------------------------------------------------

// A run whose first request stays in flight; the test ends it.
class CliStop : public CliProcess {
protected:
    void StartHeldRun(CliRunner& cli, const QStringList& extra = {})
    {
        ASSERT_TRUE(cli.start(QStringList{u"--dir"_s, Work(u"out"_s), u"--no-open"_s, kDemoKey} + extra));
        ASSERT_TRUE(cli.waitForOutput(kLoading)) << cli.out().toStdString() << cli.err().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_portal.connections() > 0; }, 60000));
    }
    QString Out(const QString& name) const { return m_work.filePath(u"out/"_s + name); }
};

TEST_F(CliStop, CtrlCStopsTheRunThroughItsCleanup)
{
    CliRunner cli = Runner();
    StartHeldRun(cli);
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.waitForOutput(kStopping)) << cli.out().toStdString();
    // The stop cuts the request in flight short: the run ends without the
    // portal's answer.
    ASSERT_TRUE(cli.finish());
    EXPECT_TRUE(cli.exitedNormally());
    EXPECT_EQ(cli.exitCode(), 130) << cli.err().toStdString();

    const QString out = cli.out();
    EXPECT_TRUE(LinesHolding(out, kCompleted).isEmpty()) << out.toStdString();
    EXPECT_TRUE(MessagesAfter(out, u"Ошибка: "_s).isEmpty()) << out.toStdString();
    const QStringList saved = MessagesAfter(out, kSavedLog);
    ASSERT_EQ(saved.size(), 1) << out.toStdString();
    const QStringList logs = testsupport::filesIn(Work(u"out"_s), u"log-*.txt"_s);
    ASSERT_EQ(logs, QStringList{saved.first()});
    // The saved log holds the stop line, as the window's log would.
    const QString logText = platform::fromSystemCodePage(testsupport::readFile(Out(logs.first())));
    EXPECT_EQ(LinesHolding(logText, kStopping).size(), 1) << logText.toStdString();
    EXPECT_TRUE(logText.endsWith(u"\r\n"_s));
    // The table is closed with its header and nothing else.
    const QStringList tables = testsupport::filesIn(Work(u"out"_s), u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(testsupport::readFile(Out(tables.first())).count('\n'), 1);
    EXPECT_TRUE(testsupport::filesIn(Work(u"out"_s), u"*.xlsx"_s).isEmpty());
}

// SIGTERM, and SIGHUP (the terminal closed), stop as Ctrl+C does: the run ends
// through its cleanup, with its summary, report and log.
TEST_F(CliStop, SigtermAndSighupStopLikeCtrlC)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QDir(Work(u"out"_s)).removeRecursively();
        CliRunner cli = Runner();
        StartHeldRun(cli);
        cli.signal(signal);
        ASSERT_TRUE(cli.waitForOutput(kStopping)) << cli.out().toStdString();
        ASSERT_TRUE(cli.finish());
        EXPECT_TRUE(cli.exitedNormally());
        EXPECT_EQ(cli.exitCode(), 130) << cli.err().toStdString();
        EXPECT_EQ(MessagesAfter(cli.out(), kSavedLog).size(), 1) << cli.out().toStdString();
        const QStringList reports = testsupport::filesIn(Work(u"out"_s), u"report-*.json"_s);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(testsupport::readFile(Out(reports.first())).contains("\"end\": \"stopped\""));
        EXPECT_TRUE(cli.err().endsWith(u"plan-harvester-cli: stopped: 0 lines, no warnings; report "_s +
                                       QDir::toNativeSeparators(Out(reports.first())) + u"\n"_s))
            << cli.err().toStdString();
    }
}

// A run holds its table for its whole life: --resume of it while it still
// works is refused (exit 2, the reason named) and changes nothing; the run
// itself goes on and is stopped as usual.
TEST_F(CliStop, ResumeWhileTheRunStillWorksIsRefused)
{
    CliRunner cli = Runner();
    StartHeldRun(cli);
    const QStringList tables = testsupport::filesIn(Work(u"out"_s), u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    const QString table = Out(tables.first());
    const QString journal = table.chopped(4) + u".journal"_s;
    const QByteArray tableBefore = testsupport::readFile(table);
    const QByteArray journalBefore = testsupport::readFile(journal);
    ASSERT_FALSE(journalBefore.isEmpty());

    CliRunner second = Runner();
    EXPECT_EQ(second.run({u"--resume"_s, table}), 2);
    EXPECT_EQ(second.err(), u"plan-harvester-cli: прерванный сбор не продолжить: файл "_s + table +
                                u" занят другим сбором, который ещё идёт\n"_s);
    EXPECT_EQ(testsupport::readFile(table), tableBefore);
    EXPECT_EQ(testsupport::readFile(journal), journalBefore);
    EXPECT_EQ(testsupport::filesIn(Work(u"out"_s), u"data*"_s).size(), 2);

    EXPECT_TRUE(cli.running());
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.finish());
    EXPECT_EQ(cli.exitCode(), 130) << cli.err().toStdString();
}

// Runs started at once in one folder take names of their own: each has its
// table, journal, log and report.
TEST_F(CliStop, RunsStartedAtOnceTakeTheirOwnNames)
{
    constexpr int kRuns = 4;
    std::vector<CliRunner> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(Runner());
    for (CliRunner& cli : runs)
        ASSERT_TRUE(cli.start({u"--dir"_s, Work(u"out"_s), u"--no-open"_s, kDemoKey}));
    for (CliRunner& cli : runs)
        ASSERT_TRUE(cli.waitForOutput(kLoading)) << cli.out().toStdString() << cli.err().toStdString();
    for (CliRunner& cli : runs)
        cli.signal(SIGTERM);
    QSet<QString> tablesNamed;
    for (CliRunner& cli : runs) {
        ASSERT_TRUE(cli.finish());
        EXPECT_EQ(cli.exitCode(), 130) << cli.err().toStdString();
        const QStringList named = MessagesAfter(cli.out(), u"Данные будут записываться в файл "_s);
        ASSERT_EQ(named.size(), 1);
        tablesNamed.insert(named.first());
    }
    EXPECT_EQ(tablesNamed.size(), kRuns);
    for (const QString& pattern : {u"data*.csv"_s, u"data*.journal"_s, u"log-*.txt"_s, u"report-*.json"_s})
        EXPECT_EQ(testsupport::filesIn(Work(u"out"_s), pattern).size(), kRuns) << pattern.toStdString();
    // Each table holds its header alone, each journal its run's records.
    for (const QString& table : testsupport::filesIn(Work(u"out"_s), u"data*.csv"_s))
        EXPECT_EQ(testsupport::readFile(Out(table)).count('\n'), 1);
}

TEST_F(CliStop, SecondCtrlCEndsAtOnce)
{
    CliRunner cli = Runner();
    StartHeldRun(cli);
    // Two signals at once: the second ends the process at once, whether or
    // not the first stop (which cuts the request short) has reached the end.
    cli.signal(SIGINT);
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.finish());
    EXPECT_TRUE(cli.exitedNormally());
    EXPECT_EQ(cli.exitCode(), 130) << cli.err().toStdString();
    EXPECT_LE(MessagesAfter(cli.out(), kSavedLog).size(), 1) << cli.out().toStdString();
    // What was written stays: the table with its header.
    const QStringList tables = testsupport::filesIn(Work(u"out"_s), u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(testsupport::readFile(Out(tables.first())).count('\n'), 1);
}

// ---- The output folder, quiet, the key files ----------------------------------------

// The portal drops every connection here: each attempt fails at once, and
// the search's first page fails for good after its 11 attempts (with the test
// suite's short pause between them), so a run completes with data missing
// (exit status 4).
class CliQuickRun : public CliProcess {
protected:
    void SetUp() override
    {
        CliProcess::SetUp();
        ASSERT_TRUE(m_closer.isListening());
        m_closer.cutAll();
    }
    CliRunner Runner() { return CliRunner(m_work.path(), m_closer.baseUrl()); }

    testsupport::SilentPortal m_closer;
};

TEST_F(CliQuickRun, DirIsCreatedAndHoldsTheTableAndTheLogAndItsProxyFileIsRead)
{
    const QString dir = Work(u"nested/out"_s);
    ASSERT_TRUE(QDir().mkpath(Work(u"proxyonly"_s)));
    CliRunner cli = Runner();
    EXPECT_EQ(cli.run({u"--dir"_s, dir, u"--no-open"_s, kDemoKey}), 4) << cli.err().toStdString();
    EXPECT_EQ(MessagesAfter(cli.out(), kCompleted).size(), 1) << cli.out().toStdString();
    const QStringList tables = testsupport::filesIn(dir, u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(MessagesAfter(cli.out(), u"Данные будут записываться в файл "_s),
              QStringList{QDir(dir).filePath(tables.first())});
    EXPECT_EQ(testsupport::filesIn(dir, u"log-*.txt"_s), MessagesAfter(cli.out(), kSavedLog));
    // Standard error is no terminal here: no progress bar, only the summary line.
    EXPECT_FALSE(cli.err().contains(u'\r')) << cli.err().toStdString();
    EXPECT_EQ(cli.err().count(u'\n'), 1) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().startsWith(
        u"plan-harvester-cli: completed, data missing: 0 lines, 1 warning (see the log); report "_s))
        << cli.err().toStdString();
    // Nothing was written anywhere else.
    EXPECT_TRUE(testsupport::filesIn(m_work.path(), u"data*"_s).isEmpty());
    EXPECT_TRUE(testsupport::filesIn(m_work.path(), u"log-*"_s).isEmpty());

    // "proxy.txt" is read from --dir, not from the working folder.
    ASSERT_TRUE(
        testsupport::writeFile(QDir(dir).filePath(u"proxy.txt"_s), "127.0.0.1:" + QByteArray::number(m_closer.port())));
    CliRunner proxied = Runner();
    EXPECT_EQ(proxied.run({u"--dir"_s, dir, u"--no-open"_s, kDemoKey}), 4) << proxied.err().toStdString();
    EXPECT_EQ(MessagesAfter(proxied.out(), u"Используем прокси "_s),
              QStringList{u"127.0.0.1:%1"_s.arg(m_closer.port())});
}

TEST_F(CliQuickRun, QuietPrintsNoLogLinesButSavesTheLog)
{
    CliRunner cli = Runner();
    EXPECT_EQ(cli.run({u"-q"_s, u"--dir"_s, Work(u"out"_s), kDemoKey}), 4) << cli.err().toStdString();
    EXPECT_EQ(cli.out(), QString());
    EXPECT_EQ(cli.err(), QString());
    const QStringList logs = testsupport::filesIn(Work(u"out"_s), u"log-*.txt"_s);
    ASSERT_EQ(logs.size(), 1);
    const QString logText = platform::fromSystemCodePage(testsupport::readFile(Work(u"out/"_s + logs.first())));
    EXPECT_EQ(MessagesAfter(logText, kCompleted).size(), 1) << logText.toStdString();
}

TEST_F(CliQuickRun, ClosedStandardOutputDoesNotEndTheRun)
{
    CliRunner cli = Runner();
    cli.breakOutput();
    ASSERT_TRUE(cli.start({u"--dir"_s, Work(u"out"_s), kDemoKey, u"second"_s, u"third"_s}));
    ASSERT_TRUE(cli.finish());
    EXPECT_TRUE(cli.exitedNormally());
    EXPECT_EQ(cli.exitCode(), 4);
    // The run went to its end and saved its log.
    const QStringList logs = testsupport::filesIn(Work(u"out"_s), u"log-*.txt"_s);
    ASSERT_EQ(logs.size(), 1);
    const QString logText = platform::fromSystemCodePage(testsupport::readFile(Work(u"out/"_s + logs.first())));
    EXPECT_EQ(MessagesAfter(logText, kCompleted).size(), 1) << logText.toStdString();
    EXPECT_EQ(LinesHolding(logText, Search(u"third"_s)).size(), 1) << logText.toStdString();
}

// A pseudo-terminal: the master side, read by the test, and the device of
// its slave side, opened by the process as its standard error.
class PseudoTerminal {
public:
    PseudoTerminal() : m_master(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0) {
            m_device = QString::fromLocal8Bit(ptsname(m_master));
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            close(m_master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString device() const { return m_device; }
    // Reads what has arrived so far (so that the writer never blocks).
    void drain()
    {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(m_master, buffer, sizeof buffer)) > 0)
            m_text.append(buffer, static_cast<qsizetype>(n));
    }
    QString text() const { return QString::fromUtf8(m_text); }

private:
    int m_master;
    QString m_device;
    QByteArray m_text;
};

TEST_F(CliQuickRun, ProgressBarWithTheWindowsHintOnATerminal)
{
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.device().isEmpty());
    CliRunner cli = Runner();
    cli.setStandardErrorFile(terminal.device());
    ASSERT_TRUE(cli.start({u"--dir"_s, Work(u"out"_s), u"--no-open"_s, kDemoKey}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            terminal.drain();
            return !cli.running();
        },
        static_cast<int>(CliRunner::kGenerous.count())));
    terminal.drain();
    EXPECT_EQ(cli.exitCode(), 4);
    const QString bar = terminal.text();
    // One key phrase: the bar starts at 0 of 1, then the phrase advances it.
    EXPECT_TRUE(bar.contains(u"[------------------------------] 0 из 1, осталось 1\x1b[K"_s)) << bar.toStdString();
    EXPECT_TRUE(bar.contains(u"[##############################] 1 из 1, осталось 0\x1b[K"_s)) << bar.toStdString();
    // The bar is taken off at the end, the summary line follows it, and the
    // log lines went to standard output.
    const qsizetype off = bar.lastIndexOf(u"\r\x1b[K"_s);
    ASSERT_GE(off, 0) << bar.toStdString();
    const QString after = bar.mid(off + 4);
    EXPECT_TRUE(after.startsWith(u"plan-harvester-cli: completed, data missing: 0 lines"_s)) << bar.toStdString();
    EXPECT_EQ(after.trimmed().count(u'\n'), 0) << bar.toStdString();
    EXPECT_EQ(MessagesAfter(cli.out(), kCompleted).size(), 1);
    EXPECT_FALSE(bar.contains(kCompleted));
}

// A key file in each encoding the window reads.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

// UTF-16 code units of text, written out by hand in the given byte order.
QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// The file's lines: a phrase with a trailing blank, a blank line, a phrase.
const QString kFileText = u"Учреждение №1 \r\n\r\n7536000100\r\n"_s;

class CliKeyFile : public CliQuickRun, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(CliKeyFile, PhrasesFollowTheArgumentsInOrder)
{
    ASSERT_TRUE(testsupport::writeFile(Work(u"keys.txt"_s), GetParam().bytes));
    CliRunner cli = Runner();
    EXPECT_EQ(cli.run({u"--dir"_s, Work(u"out"_s), u"--keys"_s, Work(u"keys.txt"_s), kDemoKey, u""_s}), 4)
        << cli.err().toStdString();
    const QString out = cli.out();
    // Searched in order: the arguments, then the file; blank lines passed over;
    // the phrase used untrimmed.
    EXPECT_EQ(LinesHolding(out, u"Делаем поиск по ключевой фразе <"_s),
              (QStringList{Search(kDemoKey), Search(u"Учреждение №1 "_s), Search(u"7536000100"_s)}))
        << out.toStdString();
    // "Учреждение №1 " in UTF-8, each byte but letters and digits as %XX.
    const QString encoded =
        u"searchString=%D0%A3%D1%87%D1%80%D0%B5%D0%B6%D0%B4%D0%B5%D0%BD%D0%B8%D0%B5%20%E2%84%961%20&"_s;
    // The portal drops every connection: the first page is tried 11 times.
    EXPECT_EQ(LinesHolding(out, encoded).size(), 11) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliKeyFile,
    ::testing::Values(EncodingCase{"Utf8WithMark", QByteArray("\xEF\xBB\xBF") + kFileText.toUtf8()},
                      EncodingCase{"Utf16LittleEndianWithMark", QByteArray("\xFF\xFE", 2) + Utf16(kFileText, true)},
                      EncodingCase{"Utf16BigEndianWithMark", QByteArray("\xFE\xFF", 2) + Utf16(kFileText, false)},
                      EncodingCase{"SystemCodePageWithoutMark", platform::toSystemCodePage(kFileText)},
                      // The file text in Windows-1251, without a mark: У 0xD3, ч 0xF7, р 0xF0,
                      // е 0xE5, ж 0xE6, д 0xE4, н 0xED, и 0xE8, № 0xB9.
                      EncodingCase{"Windows1251WithoutMark", QByteArray("\xD3\xF7\xF0\xE5\xE6\xE4\xE5\xED\xE8\xE5 \xB9"
                                                                        "1 \r\n\r\n7536000100\r\n")}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

}  // namespace
