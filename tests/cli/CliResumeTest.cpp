// plan-harvester-cli --resume against the demo portal: a harvest interrupted in
// every way a user meets (killed, the portal's maintenance answer, Stop, a run
// that failed) and continued gives byte for byte the table of an uninterrupted
// run; every refusal says why, exits 2 and changes no file.

#include "DemoPortalCli.h"

#include "platform/FileLock.h"
#include "platform/SystemCodePage.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The demo customer, the customer with the 7000-position plan-schedule, and the
// demo customer again behind a blank: several key phrases, one of them big.
const QStringList kKeys = {u"7530000048"_s, u"7536000100"_s, u" 7530000048"_s};

// Every line logged before the kill (shown whole on standard output) is in
// the run's log file, in the same order: the log is written as the run goes.
void expectLoggedLinesInTheLogFile(const QString& folder, const QString& shown)
{
    QString logged = shown.left(shown.lastIndexOf(QLatin1Char('\n')) + 1);
    logged.replace(u"\r\n"_s, u"\n"_s);
    const QStringList logs = testsupport::filesIn(folder, u"log-*.txt"_s);
    if (logged.isEmpty()) {
        EXPECT_LE(logs.size(), 1);
        return;
    }
    ASSERT_EQ(logs.size(), 1);
    QString saved = platform::fromSystemCodePage(testsupport::readFile(folder + logs.first()));
    saved.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_TRUE(saved.startsWith(logged)) << "shown:\n"
                                          << logged.right(2000).toStdString() << "\nsaved:\n"
                                          << saved.right(2000).toStdString();
}

// The names, sizes and contents of a folder's files.
std::map<QString, QByteArray> folderState(const QString& folder)
{
    std::map<QString, QByteArray> state;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        state[name] = QCryptographicHash::hash(testsupport::readFile(folder + name), QCryptographicHash::Sha256);
    return state;
}

class CliResume : public DemoPortalCli {
protected:
    static QStringList harvestArguments(const QString& folder)
    {
        return QStringList{u"-q"_s, u"--no-workbook"_s, u"--dir"_s, folder, u"--"_s} + kKeys;
    }

    // The table of the one run in folder; empty when there is none.
    static QString tableIn(const QString& folder)
    {
        const QStringList tables = testsupport::filesIn(folder, u"data*.csv"_s);
        return tables.size() == 1 ? folder + tables.first() : QString();
    }

    // An uninterrupted harvest of kKeys: its table, and how long it took.
    QByteArray uninterruptedTable(qint64* elapsedMs = nullptr)
    {
        testsupport::TempFolder folder;
        CliRunner cli = Runner();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(cli.run(harvestArguments(folder.path())), 0) << cli.err().toStdString();
        if (elapsedMs != nullptr)
            *elapsedMs = timer.elapsed();
        return testsupport::readFile(tableIn(folder.path()));
    }

    // Waits (at most a minute) until the folder's journal holds a whole record.
    static void waitForTheJournalsFirstRecord(const QString& folder)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            const QStringList journals = testsupport::filesIn(folder, u"data*.journal"_s);
            if (!journals.isEmpty() && testsupport::readFile(folder + journals.first()).contains('\n'))
                return;
            QThread::msleep(5);
        }
    }

    // Resumes the run of table until it completes (exit 0), at most three times.
    int resumeToTheEnd(const QString& table, const QStringList& extra = {})
    {
        int status = -1;
        for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
            CliRunner cli = Runner();
            status = cli.run(QStringList{u"-q"_s, u"--resume"_s, table} + extra);
            EXPECT_TRUE(status == 0) << cli.err().toStdString();
        }
        return status;
    }
};

TEST_F(CliResume, KilledAtRandomMomentsAndResumedGivesTheUninterruptedTable)
{
    qint64 fullMs = 0;
    const QByteArray expected = uninterruptedTable(&fullMs);
    ASSERT_GT(expected.count('\n'), 7000);

    // Each kill falls at a random moment after the run's journal holds its
    // first record, so that the moments spread over the plan walk however long
    // the process takes to start on a loaded machine.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<qint64> moment(0, qMax<qint64>(fullMs * 6 / 10, 1));
    int resumed = 0;
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        testsupport::TempFolder folder;
        CliRunner cli = Runner();
        // Not quiet: standard output shows each line as it is logged.
        QStringList arguments = harvestArguments(folder.path());
        arguments.removeAll(u"-q"_s);
        ASSERT_TRUE(cli.start(arguments));
        waitForTheJournalsFirstRecord(folder.path());
        QThread::msleep(static_cast<unsigned long>(moment(random)));
        cli.signal(SIGKILL);
        ASSERT_TRUE(cli.finish());
        expectLoggedLinesInTheLogFile(folder.path(), cli.out());

        const QString table = tableIn(folder.path());
        if (cli.exitedNormally() && cli.exitCode() == 0) {
            // The run had completed before the kill.
            EXPECT_EQ(testsupport::readFile(table), expected);
            continue;
        }
        // A run killed before its journal's first record has nothing to
        // continue: the refusal says so, and a new run starts over.
        const QString journal = table.isEmpty() ? QString() : table.chopped(4) + u".journal"_s;
        if (journal.isEmpty() || testsupport::readFile(journal).indexOf('\n') < 0) {
            ASSERT_EQ(uninterruptedTable(), expected);
            continue;
        }
        // Killed after the journal recorded the run's completion (while it
        // saved its workbook, report or log): the table is whole, and a resume
        // says there is nothing to continue.
        if (testsupport::readFile(journal).contains(R"({"end":"completed","r":"end"})")) {
            EXPECT_EQ(testsupport::readFile(table), expected);
            CliRunner again = Runner();
            EXPECT_EQ(again.run(QStringList{u"-q"_s, u"--resume"_s, table}), 2);
            EXPECT_TRUE(again.err().contains(u"уже завершён"_s)) << again.err().toStdString();
            continue;
        }
        ASSERT_EQ(resumeToTheEnd(table), 0);
        EXPECT_EQ(testsupport::readFile(table), expected);
        ++resumed;
    }
    // The moments are spread over the whole run: most trials had something to continue.
    EXPECT_GE(resumed, 10);
}

TEST_F(CliResume, MaintenancePartWayThenResumedGivesTheUninterruptedTable)
{
    const QByteArray expected = uninterruptedTable();
    // After the first key phrase's requests the portal turns to maintenance:
    // the second key phrase's search answers 434.
    m_portal->reset();
    m_portal->addFault(u"maintenance"_s, u"contains=searchString=7536000100"_s);
    testsupport::TempFolder folder;
    CliRunner cli = Runner();
    ASSERT_EQ(cli.run(harvestArguments(folder.path())), 3) << cli.err().toStdString();
    const QString table = tableIn(folder.path());
    ASSERT_FALSE(table.isEmpty());
    EXPECT_LT(testsupport::readFile(table).size(), expected.size());

    m_portal->reset();
    CliRunner resume = Runner();
    ASSERT_EQ(resume.run({u"--resume"_s, table, u"--no-open"_s}), 0) << resume.err().toStdString();
    EXPECT_EQ(testsupport::readFile(table), expected);
    // The log says which table it continues and from where, and the plans and
    // key phrases it passes over.
    const QString out = resume.out();
    EXPECT_EQ(
        MessagesAfter(out, u"Продолжаем прерванный сбор с ключевой фразы <7536000100> (строка 2 списка)"_s).size(), 1)
        << out.toStdString();
    EXPECT_EQ(LinesHolding(out, u"Ключевая фраза <7530000048> обработана до остановки, пропускаем"_s).size(), 1);
    // The completed run makes the workbook of the whole table.
    EXPECT_EQ(testsupport::filesIn(folder.path(), u"data*.xlsx"_s).size(), 1);

    // Each run's report counts what that run did: the interrupted one its
    // first key phrase, the continuation the second and the third; together the
    // table's lines.
    const QStringList reports = testsupport::filesIn(folder.path(), u"report-*.json"_s);
    ASSERT_EQ(reports.size(), 2);
    QMap<QString, QJsonObject> byEnd;
    for (const QString& name : reports) {
        const QJsonObject report = QJsonDocument::fromJson(testsupport::readFile(folder.file(name))).object();
        byEnd.insert(report[u"end"_s].toString(), report);
    }
    ASSERT_EQ(byEnd.keys(), (QStringList{u"completed"_s, u"maintenance"_s}));
    const QJsonObject first = byEnd.value(u"maintenance"_s);
    const QJsonObject second = byEnd.value(u"completed"_s);
    EXPECT_FALSE(first[u"inputs"_s][u"continuation"_s].toBool());
    EXPECT_TRUE(second[u"inputs"_s][u"continuation"_s].toBool());
    const QJsonArray secondKeys = second[u"keyPhrases"_s].toArray();
    ASSERT_EQ(secondKeys.size(), 2);
    EXPECT_EQ(secondKeys.at(0)[u"keyPhrase"_s].toString(), kKeys.at(1));
    EXPECT_EQ(secondKeys.at(1)[u"keyPhrase"_s].toString(), kKeys.at(2));
    EXPECT_EQ(secondKeys.at(0)[u"line"_s].toInt(), 2);
    EXPECT_EQ(first[u"lines"_s].toInt() + second[u"lines"_s].toInt(), expected.count('\n') - 1);
}

TEST_F(CliResume, StoppedThenResumedGivesTheUninterruptedTable)
{
    const QByteArray expected = uninterruptedTable();
    // The big plan's print form is held back, so that the stop falls inside the walk.
    m_portal->reset();
    m_portal->addFault(u"stall"_s, u"contains=printFormId=&seconds=3"_s);
    testsupport::TempFolder folder;
    CliRunner cli = Runner();
    ASSERT_TRUE(cli.start(QStringList{u"--no-workbook"_s, u"--dir"_s, folder.path(), u"--"_s} + kKeys));
    ASSERT_TRUE(cli.waitForOutput(u"printFormId="_s));
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.finish());
    ASSERT_EQ(cli.exitCode(), 130);
    const QString table = tableIn(folder.path());
    ASSERT_FALSE(table.isEmpty());

    m_portal->reset();
    ASSERT_EQ(resumeToTheEnd(table, {u"--no-workbook"_s}), 0);
    EXPECT_EQ(testsupport::readFile(table), expected);
}

TEST_F(CliResume, FailedRunThenResumedGivesTheUninterruptedTable)
{
    const QByteArray expected = uninterruptedTable();
    // A disk that takes no file over 5.5 MB: the big plan's print form (about
    // 4 MB) is copied, its lines (about 7 MB of table) fail the run.
    testsupport::TempFolder folder;
    CliRunner cli = Runner();
    cli.limitFileSize(5632 * 1024);
    ASSERT_EQ(cli.run(harvestArguments(folder.path())), 1) << cli.out().toStdString();
    const QString table = tableIn(folder.path());
    ASSERT_FALSE(table.isEmpty());
    EXPECT_LT(testsupport::readFile(table).size(), expected.size());

    ASSERT_EQ(resumeToTheEnd(table, {u"--no-workbook"_s}), 0);
    EXPECT_EQ(testsupport::readFile(table), expected);
}

TEST_F(CliResume, EachRefusalSaysWhyExitsTwoAndChangesNoFile)
{
    // An interrupted run to refuse in various ways, and a completed one.
    m_portal->addFault(u"maintenance"_s, u"contains=searchString=7536000100"_s);
    testsupport::TempFolder interrupted;
    ASSERT_EQ(Runner().run(harvestArguments(interrupted.path())), 3);
    m_portal->reset();
    testsupport::TempFolder completed;
    ASSERT_EQ(Runner().run(harvestArguments(completed.path())), 0);
    const QString table = tableIn(interrupted.path());
    const QString journal = table.chopped(4) + u".journal"_s;
    const QByteArray journalBytes = testsupport::readFile(journal);
    const QByteArray tableBytes = testsupport::readFile(table);

    std::shared_ptr<platform::FileLock> lock;
    struct Refusal {
        const char* name;
        std::function<void()> prepare;  // changes the folder before the attempt
        QStringList arguments;
        QString message;  // a part of the message on standard error
    };
    const std::vector<Refusal> refusals = {
        {"MissingJournal", [&] { QFile::remove(journal); }, {u"--resume"_s, table}, u"нет журнала сбора"_s},
        {"DamagedJournal",
         [&] {
             QByteArray damaged = journalBytes;
             damaged.insert(damaged.indexOf('\n') + 1, "not a record\n");
             testsupport::writeFile(journal, damaged);
         },
         {u"--resume"_s, table},
         u"повреждён в строке 2"_s},
        {"JournalOfAnotherTable",
         [&] {
             testsupport::writeFile(journal, journalBytes);
             QFile::copy(table, interrupted.file(u"data1.csv"_s));
             QFile::copy(journal, interrupted.file(u"data1.journal"_s));
         },
         {u"--resume"_s, interrupted.file(u"data1.csv"_s)},
         u"относится к таблице"_s},
        {"CompletedRun", [] {}, {u"--resume"_s, tableIn(completed.path())}, u"уже завершён"_s},
        {"OtherYears", [] {}, {u"--resume"_s, table, u"--years"_s, u"2000"_s}, u"--years"_s},
        {"OtherKeyPhrase", [] {}, {u"--resume"_s, table, u"7707083893"_s}, u"ключевые фразы не совпадают"_s},
        {"FilterTurnedOff", [] {}, {u"--resume"_s, table, u"--no-44fz"_s}, u"--no-44fz"_s},
        {"OutputFolder",
         [] {},
         {u"--resume"_s, table, u"--dir"_s, completed.path()},
         u"--dir не задаётся вместе с --resume"_s},
        {"JournalIsAFolder",
         [&] {
             QFile::remove(journal);
             QDir().mkdir(journal);
         },
         {u"--resume"_s, table},
         u"журнал сбора "_s + journal + u" — папка, а не файл"_s},
        {"JournalIsADevice",
         [&] {
             QDir().rmdir(journal);
             QFile::link(u"/dev/null"_s, journal);
         },
         {u"--resume"_s, table},
         u"журнал сбора "_s + journal + u" — не обычный файл (устройство или канал)"_s},
        // The journal's last size cut to nothing: the record is refused, the
        // table is not cut below its header.
        {"LastSizeZero",
         [&] {
             QFile::remove(journal);
             QByteArray zero = journalBytes;
             const qsizetype at = zero.lastIndexOf("\"bytes\":") + 8;
             qsizetype end = at;
             while (end < zero.size() && std::isdigit(static_cast<unsigned char>(zero.at(end))))
                 ++end;
             zero.replace(at, end - at, "0");
             testsupport::writeFile(journal, zero);
         },
         {u"--resume"_s, table},
         u"повреждён в строке "_s},
        {"LastSizeAText",
         [&] {
             QByteArray text = journalBytes;
             const qsizetype at = text.lastIndexOf("\"bytes\":") + 8;
             text.insert(at, '"');
             text.insert(text.indexOf(',', at), '"');
             testsupport::writeFile(journal, text);
         },
         {u"--resume"_s, table},
         u"поле \"bytes\" не число"_s},
        // Another, bigger table under the table's name: the completed run's,
        // with one value of its first line changed.
        {"TableSwappedForABiggerOne",
         [&] {
             testsupport::writeFile(journal, journalBytes);
             QByteArray other = testsupport::readFile(tableIn(completed.path()));
             const qsizetype value = other.indexOf("\";\"", other.indexOf('\n')) + 3;
             other[value] = other.at(value) == 'x' ? 'y' : 'x';
             testsupport::writeFile(table, other);
         },
         {u"--resume"_s, table},
         u"не та, что записана в журнале сбора"_s},
        // Another run that still works on the table holds its lock.
        {"TableOfARunningRun",
         [&] {
             QFile::remove(journal);
             testsupport::writeFile(journal, journalBytes);
             testsupport::writeFile(table, tableBytes);
             lock = platform::FileLock::take(table).value();
         },
         {u"--resume"_s, table},
         u"прерванный сбор не продолжить: файл "_s + table + u" занят другим сбором, который ещё идёт"_s},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        refusal.prepare();
        const auto before = folderState(interrupted.path());
        const auto completedBefore = folderState(completed.path());
        const qsizetype requestsBefore = m_portal->requests().size();
        CliRunner cli = Runner();
        EXPECT_EQ(cli.run(refusal.arguments), 2);
        EXPECT_TRUE(cli.err().contains(refusal.message)) << cli.err().toStdString();
        EXPECT_EQ(folderState(interrupted.path()), before);
        EXPECT_EQ(folderState(completed.path()), completedBefore);
        EXPECT_EQ(m_portal->requests().size(), requestsBefore);
    }
    lock.reset();
    {
        // Another portal than the journal's: refused, naming both, nothing changed.
        SCOPED_TRACE("OtherPortal");
        const auto before = folderState(interrupted.path());
        CliRunner other(m_work.path(), u"https://127.0.0.1:9"_s);
        EXPECT_EQ(other.run({u"--resume"_s, table}), 2);
        EXPECT_TRUE(other.err().contains(u"прерванный сбор не продолжить: прерванный сбор шёл с порталом "_s +
                                         m_portal->baseUrl() + u", а сейчас задан портал https://127.0.0.1:9;"_s))
            << other.err().toStdString();
        EXPECT_EQ(folderState(interrupted.path()), before);
    }
    // The same options as the journal's are no contradiction, and --interval may differ.
    CliRunner same = Runner();
    EXPECT_EQ(same.run(QStringList{u"-q"_s, u"--no-workbook"_s, u"--resume"_s, table, u"--interval"_s, u"0"_s,
                                   u"--years"_s, u"%1-%2"_s.arg(2025).arg(2027), u"--"_s} +
                       kKeys),
              0)
        << same.err().toStdString();
}

}  // namespace

// ---- What a run lost is fetched again --------------------------------------

namespace {

const QString kDemoKey = u"7530000048"_s;

// The table's lines, the header first and the rest sorted: a continuation
// writes the plans it fetched again after the lines already there.
std::string headerAndSortedLines(const QByteArray& table)
{
    QByteArrayList lines = table.split('\n');
    if (!lines.isEmpty())
        std::sort(lines.begin() + 1, lines.end());
    return lines.join('\n').toStdString();
}

// The report of folder whose "end" is end and whose continuation flag is continuation.
QJsonObject reportOf(const QString& folder, bool continuation)
{
    for (const QString& name : testsupport::filesIn(folder, u"report-*.json"_s)) {
        const QJsonObject report = QJsonDocument::fromJson(testsupport::readFile(folder + name)).object();
        if (report[u"inputs"_s][u"continuation"_s].toBool() == continuation)
            return report;
    }
    return {};
}

QJsonObject recoveryObject(int plansLost, int plansRecovered, int plansNotRetried, int pagesLost, int pagesRecovered,
                           int pagesNotRetried)
{
    return QJsonObject{
        {u"plansLost"_s, plansLost}, {u"plansRecovered"_s, plansRecovered}, {u"plansNotRetried"_s, plansNotRetried},
        {u"pagesLost"_s, pagesLost}, {u"pagesRecovered"_s, pagesRecovered}, {u"pagesNotRetried"_s, pagesNotRetried}};
}

}  // namespace

class CliResumeLost : public CliResume {
protected:
    static QStringList demoArguments(const QString& folder)
    {
        return {u"-q"_s, u"--no-workbook"_s, u"--dir"_s, folder, u"--"_s, kDemoKey};
    }

    // Restarts the demo portal with switches (the same world, pages of another size).
    void restartPortal(const QStringList& switches)
    {
        m_portal = std::make_unique<testsupport::DemoPortal>(switches);
        m_portal->installClientCertificate(m_work.path());
    }

    QByteArray uninterruptedDemoTable()
    {
        testsupport::TempFolder folder;
        CliRunner cli = Runner();
        EXPECT_EQ(cli.run(demoArguments(folder.path())), 0) << cli.err().toStdString();
        return testsupport::readFile(tableIn(folder.path()));
    }
};

// A run that completed with data missing (exit 4) is continued once the
// portal answers again: exactly what was lost is fetched, the lines of a plan
// that lost its customer page are taken out first and written whole, and the
// table then holds the uninterrupted run's lines, each once.
TEST_F(CliResumeLost, WhatACompletedRunLostIsFetchedAgain)
{
    struct Case {
        const char* name;
        QStringList portal;  // the demo portal's switches
        QString fault;       // fails every attempt of one request block
        QString summary;     // the continuation's line of what it fetched again
        bool linesTakenOut;  // the lost plan wrote lines (without the customer's data)
        QJsonObject recovery;
    };
    const QString summary = u"Повторная загрузка того, что не загрузилось раньше: "_s;
    const Case cases[] = {
        {"PrintForm",
         {},
         u"path=/epz/orderplan/purchase-plan/printForm/&count=11&status=503"_s,
         summary + u"планов загружено 1 из 1, страниц результатов поиска загружено 0 из 0"_s,
         false,
         recoveryObject(1, 1, 0, 0, 0, 0)},
        {"CustomerPage",
         {},
         u"path=/epz/organization/view/info.html&count=11&status=503"_s,
         summary + u"планов загружено 1 из 1, страниц результатов поиска загружено 0 из 0"_s,
         true,
         recoveryObject(1, 1, 0, 0, 0, 0)},
        // Two entries a page: the demo key's four plans on two pages.
        {"SecondResultPage",
         {u"--page-size"_s, u"2"_s},
         u"path=/epz/orderplan/search/results.html&contains=pageNumber=2&count=11&status=503"_s,
         summary + u"планов загружено 0 из 0, страниц результатов поиска загружено 1 из 1"_s,
         false,
         recoveryObject(0, 0, 0, 1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartPortal(c.portal);
        const QByteArray expected = uninterruptedDemoTable();
        ASSERT_GT(expected.count('\n'), 4);

        m_portal->addFault(u"fail"_s, c.fault);
        testsupport::TempFolder folder;
        CliRunner lost = Runner();
        ASSERT_EQ(lost.run(demoArguments(folder.path())), 4) << lost.err().toStdString();
        const QString table = tableIn(folder.path());
        ASSERT_FALSE(table.isEmpty());
        EXPECT_NE(headerAndSortedLines(testsupport::readFile(table)), headerAndSortedLines(expected));
        EXPECT_TRUE(reportOf(folder.path(), false)[u"dataMissing"_s].toBool());

        m_portal->reset();
        CliRunner resume = Runner();
        ASSERT_EQ(resume.run({u"--no-workbook"_s, u"--resume"_s, table}), 0)
            << resume.out().toStdString() << resume.err().toStdString();
        EXPECT_EQ(headerAndSortedLines(testsupport::readFile(table)), headerAndSortedLines(expected));
        const QString out = resume.out();
        EXPECT_EQ(LinesHolding(out, c.summary).size(), 1) << out.toStdString();
        EXPECT_EQ(LinesHolding(out, u"Из таблицы убраны строки планов с недостающими данными ("_s).size(),
                  c.linesTakenOut ? 1 : 0)
            << out.toStdString();
        EXPECT_EQ(MessagesAfter(out, u"Проверка сбора: "_s), QStringList{u"предупреждений нет"_s});
        const QJsonObject report = reportOf(folder.path(), true);
        EXPECT_EQ(report[u"end"_s].toString(), u"completed"_s);
        EXPECT_FALSE(report[u"dataMissing"_s].toBool());
        EXPECT_EQ(report[u"recovery"_s].toObject(), c.recovery);
        // Nothing is left to fetch: the run is complete now.
        CliRunner again = Runner();
        EXPECT_EQ(again.run({u"--resume"_s, table}), 2);
        EXPECT_TRUE(again.err().contains(u"уже завершён"_s)) << again.err().toStdString();
        EXPECT_TRUE(testsupport::filesIn(folder.path(), u"*.part"_s).isEmpty());
    }
}

// A continuation that loses the plan again says so (exit 4, its report counts
// the plan as missing) and can itself be continued.
TEST_F(CliResumeLost, AContinuationThatLosesAgainIsContinuedAgain)
{
    const QByteArray expected = uninterruptedDemoTable();
    const QString fault = u"path=/epz/orderplan/purchase-plan/printForm/&count=11&status=503"_s;
    m_portal->addFault(u"fail"_s, fault);
    testsupport::TempFolder folder;
    ASSERT_EQ(Runner().run(demoArguments(folder.path())), 4);
    const QString table = tableIn(folder.path());

    m_portal->reset();
    m_portal->addFault(u"fail"_s, fault);
    CliRunner second = Runner();
    ASSERT_EQ(second.run({u"--no-workbook"_s, u"--resume"_s, table}), 4) << second.err().toStdString();
    EXPECT_EQ(
        LinesHolding(second.out(), u"планов загружено 0 из 1, страниц результатов поиска загружено 0 из 0"_s).size(), 1)
        << second.out().toStdString();
    const QJsonObject report = reportOf(folder.path(), true);
    EXPECT_TRUE(report[u"dataMissing"_s].toBool());
    EXPECT_EQ(report[u"recovery"_s].toObject(), recoveryObject(1, 0, 0, 0, 0, 0));

    m_portal->reset();
    CliRunner third = Runner();
    ASSERT_EQ(third.run({u"-q"_s, u"--no-workbook"_s, u"--resume"_s, table}), 0) << third.err().toStdString();
    EXPECT_EQ(headerAndSortedLines(testsupport::readFile(table)), headerAndSortedLines(expected));
}

// A run stopped after it lost a plan journals that plan as lost, not as
// finished: its continuation fetches it, and the stopped run's report and the
// continuation's agree on what is missing.
TEST_F(CliResumeLost, ARunStoppedAfterLosingAPlanIsContinuedWithThatPlan)
{
    const QByteArray expected = uninterruptedDemoTable();
    m_portal->addFault(u"fail"_s, u"path=/epz/orderplan/purchase-plan/printForm/&count=11&status=503"_s);
    // Every purchase plan's page is held back, so that the stop falls after the loss.
    m_portal->addFault(u"stall"_s, u"contains=common-info.html&seconds=2"_s);
    testsupport::TempFolder folder;
    CliRunner cli = Runner();
    ASSERT_TRUE(cli.start(demoArguments(folder.path())));
    QElapsedTimer waited;
    waited.start();
    bool lostJournaled = false;
    while (!lostJournaled && waited.elapsed() < 60000) {
        const QStringList journals = testsupport::filesIn(folder.path(), u"data*.journal"_s);
        lostJournaled =
            !journals.isEmpty() && testsupport::readFile(folder.file(journals.first())).contains("\"lost\":true");
        QThread::msleep(5);
    }
    ASSERT_TRUE(lostJournaled);
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.finish());
    ASSERT_EQ(cli.exitCode(), 130);
    EXPECT_TRUE(reportOf(folder.path(), false)[u"dataMissing"_s].toBool());

    m_portal->reset();
    const QString table = tableIn(folder.path());
    CliRunner resume = Runner();
    ASSERT_EQ(resume.run({u"--no-workbook"_s, u"--resume"_s, table}), 0) << resume.err().toStdString();
    EXPECT_EQ(LinesHolding(resume.out(), u"планов загружено 1 из 1"_s).size(), 1) << resume.out().toStdString();
    EXPECT_EQ(headerAndSortedLines(testsupport::readFile(table)), headerAndSortedLines(expected));
    EXPECT_FALSE(reportOf(folder.path(), true)[u"dataMissing"_s].toBool());
}
