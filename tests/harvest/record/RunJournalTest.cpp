#include "harvest/record/RunJournal.h"

#include "harvest/record/Continuation.h"
#include "output/PositionsTable.h"

#include "tests/support/Files.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TempFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <tuple>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using harvest::RunJournal;

namespace {

const QString kLinkA = u"https://p.test/epz/orderplan/purchase-plan/card/common-info.html?guid=A&regNumber=1"_s;
const QString kPortal = u"https://p.test"_s;
// A table that holds its header only.
const qint64 kHeader = output::tableHeaderBytes();
const QString kLinkB = u"https://p.test/epz/orderplan/pg2020/general-info.html?plan-number=2"_s;

harvest::ControlSnapshot inputs()
{
    harvest::ControlSnapshot c;
    c.keyLines = {u"7530000048"_s, u""_s, u" ключ \"в кавычках\"\t"_s};
    c.subjectLines = {u"осмотр"_s};
    c.filterKeys2 = true;
    c.structured = false;
    c.fz94 = true;
    c.yearFrom = 2025;
    c.yearTo = 2027;
    c.intervalSeconds = 5;
    return c;
}

// A journal of a run that finished key phrase 0 (one plan of each kind) and
// one plan of key phrase 2, then stopped.
void writeInterruptedRun(const QString& folder, const QString& table)
{
    const auto journal = RunJournal::start(folder, table, inputs(), kPortal, kHeader, {});
    journal->recordSearched(0, {kLinkA, kLinkB});
    journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 3, kHeader + 600, {});
    journal->recordPlan(0, harvest::PlanKind::PlanSchedule, kLinkB, 0, kHeader + 600, {});
    journal->recordKeyPhraseDone(0);
    journal->recordSearched(2, {kLinkB});
    journal->recordPlan(2, harvest::PlanKind::PlanSchedule, kLinkB, 4, kHeader + 1200, {});
    journal->recordEnd(u"stopped"_s);
}

TEST(RunJournalTest, ReadsBackWhatTheRunRecorded)
{
    testsupport::TempFolder folder;
    writeInterruptedRun(folder.path(), u"data7.csv"_s);
    EXPECT_EQ(RunJournal::fileNameFor(u"data-7.csv"_s), u"data-7.journal"_s);

    const platform::Outcome<harvest::JournalState> state = harvest::readJournal(folder.file(u"data7.journal"_s));
    ASSERT_TRUE(state.ok()) << state.error().toStdString();
    EXPECT_EQ(state.value().tableFileName, u"data7.csv"_s);
    EXPECT_EQ(state.value().inputs, inputs());
    EXPECT_EQ(state.value().tableBytes, kHeader + 1200);
    EXPECT_EQ(state.value().linesWritten, 7);
    EXPECT_EQ(state.value().finishedKeyPhrases, QSet<int>{0});
    EXPECT_EQ(state.value().lastEnd, u"stopped"_s);
    EXPECT_TRUE(state.value().planFinished(0, harvest::PlanKind::PurchasePlan, kLinkA));
    EXPECT_TRUE(state.value().planFinished(2, harvest::PlanKind::PlanSchedule, kLinkB));
    // A plan is finished for its key phrase and kind only.
    EXPECT_FALSE(state.value().planFinished(2, harvest::PlanKind::PurchasePlan, kLinkB));
    EXPECT_FALSE(state.value().planFinished(1, harvest::PlanKind::PlanSchedule, kLinkB));
    // Every record is one line.
    EXPECT_EQ(testsupport::readFile(folder.file(u"data7.journal"_s)).count('\n'), 8);
}

TEST(RunJournalTest, TornLastRecordIsIgnoredAndDroppedBeforeTheContinuation)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(u"data7.journal"_s);
    {
        const auto journal = RunJournal::start(folder.path(), u"data7.csv"_s, inputs(), kPortal, kHeader, {});
        journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 3, kHeader + 600, {});
    }
    // The process died in the middle of the next record.
    QByteArray bytes = testsupport::readFile(path);
    bytes += "{\"bytes\":2000,\"kind\":\"223-";
    ASSERT_TRUE(testsupport::writeFile(path, bytes));

    platform::Outcome<harvest::JournalState> state = harvest::readJournal(path);
    ASSERT_TRUE(state.ok()) << state.error().toStdString();
    EXPECT_EQ(state.value().tableBytes, kHeader + 600);

    // The continuation writes its records on whole lines.
    RunJournal::resume(folder.path(), u"data7.csv"_s, kHeader + 600)->recordKeyPhraseDone(0);
    state = harvest::readJournal(path);
    ASSERT_TRUE(state.ok()) << state.error().toStdString();
    EXPECT_EQ(state.value().finishedKeyPhrases, QSet<int>{0});
    EXPECT_FALSE(testsupport::readFile(path).contains("223-{"));
}

TEST(RunJournalTest, UnreadableJournalsSayWhy)
{
    testsupport::TempFolder folder;
    writeInterruptedRun(folder.path(), u"data7.csv"_s);
    const QByteArray good = testsupport::readFile(folder.file(u"data7.journal"_s));
    const QByteArray firstLine = good.left(good.indexOf('\n') + 1);

    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"DamagedInTheMiddle", firstLine + "garbage\n" + good.mid(firstLine.size()), u"повреждён в строке 2"_s},
        {"NoRunRecordFirst", good.mid(firstLine.size()), u"не начинается с записи о сборе"_s},
        {"Empty", QByteArray(), u"нет записи о сборе"_s},
        {"OnlyATornRunRecord", firstLine.left(20), u"нет записи о сборе"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeFile(folder.file(u"x.journal"_s), c.bytes));
        const platform::Outcome<harvest::JournalState> state = harvest::readJournal(folder.file(u"x.journal"_s));
        ASSERT_FALSE(state.ok());
        EXPECT_TRUE(state.error().contains(c.message)) << state.error().toStdString();
    }
    const platform::Outcome<harvest::JournalState> missing = harvest::readJournal(folder.file(u"none.journal"_s));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().startsWith(u"нет журнала сбора"_s));
}

TEST(RunJournalTest, ResumableRunChecksTheJournalAgainstTheTable)
{
    testsupport::TempFolder folder;
    writeInterruptedRun(folder.path(), u"data7.csv"_s);
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data7.csv"_s), QByteArray(kHeader + 1300, 'x')));
    ASSERT_TRUE(harvest::resumableRun(folder.file(u"data7.csv"_s)).ok());

    // The table lost what the journal says it holds.
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data7.csv"_s), QByteArray(kHeader + 1100, 'x')));
    platform::Outcome<harvest::JournalState> state = harvest::resumableRun(folder.file(u"data7.csv"_s));
    ASSERT_FALSE(state.ok());
    EXPECT_TRUE(state.error().contains(u"меньше данных"_s)) << state.error().toStdString();

    // A journal of another table.
    ASSERT_TRUE(QFile::copy(folder.file(u"data7.journal"_s), folder.file(u"data8.journal"_s)));
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data8.csv"_s), QByteArray(kHeader + 1300, 'x')));
    state = harvest::resumableRun(folder.file(u"data8.csv"_s));
    ASSERT_FALSE(state.ok());
    EXPECT_TRUE(state.error().contains(u"относится к таблице data7.csv"_s)) << state.error().toStdString();

    // A completed run.
    RunJournal::start(folder.path(), u"data9.csv"_s, inputs(), kPortal, kHeader, {})->recordEnd(u"completed"_s);
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data9.csv"_s), QByteArray(kHeader, 'x')));
    state = harvest::resumableRun(folder.file(u"data9.csv"_s));
    ASSERT_FALSE(state.ok());
    EXPECT_TRUE(state.error().contains(u"уже завершён"_s)) << state.error().toStdString();

    // No table at all.
    state = harvest::resumableRun(folder.file(u"data10.csv"_s));
    ASSERT_FALSE(state.ok());
    EXPECT_TRUE(state.error().startsWith(u"нет таблицы"_s)) << state.error().toStdString();
}

TEST(RunJournalTest, UnfinishedRunInAFolderIsTheNewestOfTheSameKeys)
{
    testsupport::TempFolder folder;
    // A run of keys secondsAgo: stopped, or completed having lost a plan.
    const auto unfinished = [&](const QString& table, const QStringList& keys, qint64 secondsAgo,
                                bool completedWithALoss = false) {
        harvest::ControlSnapshot c = inputs();
        c.keyLines = keys;
        {
            const auto journal = RunJournal::start(folder.path(), table, c, kPortal, kHeader, {});
            if (completedWithALoss)
                journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 0, kHeader, {}, true);
            journal->recordEnd(completedWithALoss ? u"completed"_s : u"stopped"_s);
        }
        EXPECT_TRUE(testsupport::writeFile(folder.file(table), QByteArray(kHeader, 'x')));
        QFile journal(folder.file(RunJournal::fileNameFor(table)));
        EXPECT_TRUE(journal.open(QIODevice::ReadWrite));
        EXPECT_TRUE(
            journal.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    unfinished(u"data1.csv"_s, {u"A"_s}, 300);
    unfinished(u"data2.csv"_s, {u"A"_s}, 100);
    unfinished(u"data3.csv"_s, {u"B"_s}, 10);
    // A run of keys that completed with all its data, newest of all.
    const auto completed = [&](const QString& table, const QStringList& keys) {
        harvest::ControlSnapshot c = inputs();
        c.keyLines = keys;
        RunJournal::start(folder.path(), table, c, kPortal, kHeader, {})->recordEnd(u"completed"_s);
        EXPECT_TRUE(testsupport::writeFile(folder.file(table), QByteArray(kHeader, 'x')));
    };
    // The newest journal of A belongs to a completed run.
    completed(u"data4.csv"_s, {u"A"_s});

    const std::optional<harvest::UnfinishedRun> a = harvest::unfinishedRunIn(folder.path(), {u"A"_s}, kPortal);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->tablePath, folder.file(u"data2.csv"_s));
    const std::optional<harvest::UnfinishedRun> b = harvest::unfinishedRunIn(folder.path(), {u"B"_s}, kPortal);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->tablePath, folder.file(u"data3.csv"_s));
    EXPECT_FALSE(harvest::unfinishedRunIn(folder.path(), {u"A"_s, u"B"_s}, kPortal).has_value());

    // A run that completed with a plan lost is offered while it is the newest
    // of its key list (C), not once a later run of the list was made (D).
    unfinished(u"data5.csv"_s, {u"C"_s}, 50, true);
    unfinished(u"data6.csv"_s, {u"D"_s}, 50, true);
    completed(u"data7.csv"_s, {u"D"_s});
    const std::optional<harvest::UnfinishedRun> c = harvest::unfinishedRunIn(folder.path(), {u"C"_s}, kPortal);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->tablePath, folder.file(u"data5.csv"_s));
    EXPECT_FALSE(harvest::unfinishedRunIn(folder.path(), {u"D"_s}, kPortal).has_value());
}

// The journal keeps the portal's address without a user name or password;
// a continuation against another portal is refused naming both, and a journal
// written before the address was kept is taken as it is.
TEST(RunJournalTest, PortalIsRecordedWithoutSecretsAndAContradictionIsRefused)
{
    testsupport::TempFolder folder;
    RunJournal::start(folder.path(), u"data1.csv"_s, inputs(), u"https://user:secret@p.test:8443"_s, kHeader, {})
        ->recordEnd(u"stopped"_s);
    const QByteArray bytes = testsupport::readFile(folder.file(u"data1.journal"_s));
    EXPECT_FALSE(bytes.contains("secret"));
    EXPECT_FALSE(bytes.contains("user"));
    const platform::Outcome<harvest::JournalState> state = harvest::readJournal(folder.file(u"data1.journal"_s));
    ASSERT_TRUE(state.ok()) << state.error().toStdString();
    EXPECT_EQ(state.value().portal, u"https://p.test:8443"_s);

    harvest::JournalState old = state.value();
    old.portal.clear();
    const struct {
        const char* name;
        const harvest::JournalState& state;
        QString portal;
        QString error;  // empty: accepted
    } cases[] = {
        {"Same", state.value(), u"https://p.test:8443"_s, QString()},
        {"SameWithAUserName", state.value(), u"https://other@p.test:8443"_s, QString()},
        {"OtherPort", state.value(), u"https://p.test"_s,
         u"прерванный сбор шёл с порталом https://p.test:8443, а сейчас задан портал https://p.test; продолжать его "
         u"можно только с тем же порталом (PLAN_HARVESTER_PORTAL)"_s},
        {"OtherHostWithAPassword", state.value(), u"https://u:pw@q.test"_s,
         u"прерванный сбор шёл с порталом https://p.test:8443, а сейчас задан портал https://q.test; продолжать его "
         u"можно только с тем же порталом (PLAN_HARVESTER_PORTAL)"_s},
        {"JournalWithoutAPortal", old, u"https://q.test"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Outcome<> same = harvest::samePortal(c.state, c.portal);
        EXPECT_EQ(same.ok(), c.error.isEmpty());
        EXPECT_EQ(same.error(), c.error);
    }

    // The window is offered the run only against its own portal.
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data1.csv"_s), QByteArray(kHeader, 'x')));
    EXPECT_TRUE(harvest::unfinishedRunIn(folder.path(), inputs().keyLines, u"https://p.test:8443"_s).has_value());
    EXPECT_FALSE(harvest::unfinishedRunIn(folder.path(), inputs().keyLines, u"https://q.test"_s).has_value());
}

// Every record is checked field by field; a record that does not hold is
// named by its line and what is wrong, and the journal is not used.
TEST(RunJournalTest, RecordsAreCheckedFieldByField)
{
    testsupport::TempFolder folder;
    RunJournal::start(folder.path(), u"data1.csv"_s, inputs(), kPortal, kHeader, {});
    const QByteArray run = testsupport::readFile(folder.file(u"data1.journal"_s));
    const QByteArray h = QByteArray::number(kHeader);
    const QByteArray plan = "{\"r\":\"plan\",\"line\":0,\"kind\":\"223-ФЗ\",\"link\":\"L\",\"lines\":2,";
    const QString header = QString::number(kHeader);
    const struct {
        const char* name;
        QByteArray records;  // after the run record
        QString message;     // after "повреждён в строке "
    } cases[] = {
        {"BytesZero", plan + "\"bytes\":0}\n", u"2: поле \"bytes\" меньше "_s + header},
        {"BytesAString", plan + "\"bytes\":\"900\"}\n", u"2: поле \"bytes\" не число"_s},
        {"BytesMissing", plan + "\"x\":1}\n", u"2: поле \"bytes\" отсутствует"_s},
        {"BytesNotWhole", plan + "\"bytes\":" + h + ".5}\n", u"2: поле \"bytes\" не целое число"_s},
        {"BytesShrinking",
         plan + "\"bytes\":" + QByteArray::number(kHeader + 600) + "}\n" + plan +
             "\"bytes\":" + QByteArray::number(kHeader + 100) + "}\n",
         u"3: поле \"bytes\" ("_s + QString::number(kHeader + 100) + u") не согласуется с размером "_s +
             QString::number(kHeader + 600) + u", записанным раньше"_s},
        {"ResumeAtAnotherSize", "{\"r\":\"resume\",\"bytes\":" + QByteArray::number(kHeader + 5) + "}\n",
         u"2: поле \"bytes\" ("_s + QString::number(kHeader + 5) + u") не согласуется с размером "_s + header +
             u", записанным раньше"_s},
        {"LineNegative", "{\"r\":\"keyDone\",\"line\":-1}\n", u"2: поле \"line\" меньше 0"_s},
        {"LineTooBig", "{\"r\":\"keyDone\",\"line\":4294967296}\n", u"2: поле \"line\" больше 2147483647"_s},
        {"UnknownPlanKind",
         "{\"r\":\"plan\",\"line\":0,\"kind\":\"x\",\"link\":\"L\",\"lines\":0,\"bytes\":" + h + "}\n",
         u"2: поле \"kind\" не вид плана"_s},
        {"NoLink", "{\"r\":\"plan\",\"line\":0,\"kind\":\"44-ФЗ\",\"lines\":0,\"bytes\":" + h + "}\n",
         u"2: поле \"link\" не непустой текст"_s},
        {"LinesAString",
         "{\"r\":\"plan\",\"line\":0,\"kind\":\"44-ФЗ\",\"link\":\"L\",\"lines\":\"3\",\"bytes\":" + h + "}\n",
         u"2: поле \"lines\" не число"_s},
        {"BadChecksum", plan + "\"bytes\":" + h + ",\"sha256\":\"zz\"}\n",
         u"2: поле \"sha256\" не контрольная сумма SHA-256"_s},
        {"LinksNoList", "{\"r\":\"searched\",\"line\":0,\"links\":\"L\"}\n", u"2: поле \"links\" не список ссылок"_s},
        {"UnknownEnd", "{\"r\":\"end\",\"end\":\"done\"}\n", u"2: поле \"end\" не вид окончания сбора"_s},
        {"UnknownRecord", "{\"r\":\"x\"}\n", u"2: неизвестная запись \"x\""_s},
        {"LostNotTrueOrFalse", plan + "\"bytes\":" + h + ",\"lost\":1}\n", u"2: поле \"lost\" не true или false"_s},
        {"LostPagesNotNumbers", "{\"r\":\"searched\",\"line\":0,\"links\":[],\"lostPages\":[\"x\"]}\n",
         u"2: поле \"lostPages\" не список номеров страниц"_s},
        {"LostPagesEmpty", "{\"r\":\"searched\",\"line\":0,\"links\":[],\"lostPages\":[]}\n",
         u"2: поле \"lostPages\" не список номеров страниц"_s},
        {"RewriteGrowsTheTable",
         "{\"r\":\"rewrite\",\"bytes\":" + QByteArray::number(kHeader + 5) + ",\"sha256\":\"" + QByteArray(64, 'a') +
             "\",\"lines\":0}\n",
         u"2: поле \"bytes\" больше "_s + header},
        {"RewriteWithoutChecksum", "{\"r\":\"rewrite\",\"bytes\":" + h + ",\"lines\":0}\n",
         u"2: поле \"sha256\" отсутствует"_s},
        {"RewriteAddsLines",
         "{\"r\":\"rewrite\",\"bytes\":" + h + ",\"sha256\":\"" + QByteArray(64, 'a') + "\",\"lines\":1}\n",
         u"2: поле \"lines\" больше 0"_s},
        {"SecondRunRecord", run, u"2: вторая запись о сборе"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeFile(folder.file(u"x.journal"_s), run + c.records));
        const platform::Outcome<harvest::JournalState> state = harvest::readJournal(folder.file(u"x.journal"_s));
        ASSERT_FALSE(state.ok());
        EXPECT_EQ(state.error(),
                  u"журнал сбора "_s + folder.file(u"x.journal"_s) + u" повреждён в строке "_s + c.message);
    }
    // The run record itself: a table below its header, a table in a folder.
    QByteArray below = run;
    below.replace(QByteArray(QByteArray("\"bytes\":") + h), QByteArray("\"bytes\":0"));
    QByteArray elsewhere = run;
    elsewhere.replace("\"table\":\"data1.csv\"", "\"table\":\"../data1.csv\"");
    const std::pair<QByteArray, QString> runRecords[] = {{below, u"1: поле \"bytes\" меньше "_s + header},
                                                         {elsewhere, u"1: поле \"table\" содержит папку"_s}};
    for (const auto& [bytes, message] : runRecords) {
        ASSERT_NE(bytes, run);
        ASSERT_TRUE(testsupport::writeFile(folder.file(u"x.journal"_s), bytes));
        const platform::Outcome<harvest::JournalState> state = harvest::readJournal(folder.file(u"x.journal"_s));
        ASSERT_FALSE(state.ok());
        EXPECT_EQ(state.error(),
                  u"журнал сбора "_s + folder.file(u"x.journal"_s) + u" повреждён в строке "_s + message);
    }
}

// The table's content up to the size recorded must be what the run wrote:
// each piece's SHA-256 is checked, so a table swapped for another or edited
// since is refused; a journal written before checksums were kept is checked
// by size only.
TEST(RunJournalTest, TableContentIsCheckedAgainstTheChecksums)
{
    const QByteArray header = "\xEF\xBB\xBF" + output::headerLine().toUtf8() + "\r\n";
    ASSERT_EQ(header.size(), kHeader);
    const QByteArray one = "\"a\";\"1\"\r\n";
    const QByteArray two = "\"b\";\"2\"\r\n";
    const auto sha = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    const struct {
        const char* name;
        bool checksums;
        QByteArray table;
        QString error;  // empty: continued
    } cases[] = {
        {"AsWritten", true, header + one + two, QString()},
        {"AsWrittenWithATornLine", true, header + one + two + "\"c\";", QString()},
        {"SwappedForABiggerTable", true, header + two + one + one + two,
         u"байты с "_s + QString::number(kHeader + 1) + u" по "_s + QString::number(kHeader + one.size())},
        {"SecondPlanEdited", true, header + one + "\"b\";\"3\"\r\n",
         u"байты с "_s + QString::number(kHeader + one.size() + 1) + u" по "_s +
             QString::number(kHeader + one.size() + two.size())},
        {"HeaderEdited", true, "\xEF\xBB\xBF" + QByteArray(kHeader - 5, 'x') + "\r\n" + one + two,
         u"байты с 1 по "_s + QString::number(kHeader)},
        {"OldJournalEditedTable", false, header + one + "\"b\";\"3\"\r\n", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const auto checksum = [&c, &sha](const QByteArray& bytes) { return c.checksums ? sha(bytes) : QByteArray(); };
        {
            const auto journal =
                RunJournal::start(folder.path(), u"data1.csv"_s, inputs(), kPortal, kHeader, checksum(header));
            journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 1, kHeader + one.size(), checksum(one));
            journal->recordPlan(0, harvest::PlanKind::PlanSchedule, kLinkB, 1, kHeader + one.size() + two.size(),
                                checksum(two));
        }
        ASSERT_TRUE(testsupport::writeFile(folder.file(u"data1.csv"_s), c.table));
        const platform::Outcome<harvest::JournalState> state = harvest::resumableRun(folder.file(u"data1.csv"_s));
        EXPECT_EQ(state.ok(), c.error.isEmpty()) << state.error().toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(state.error(), u"таблица "_s + folder.file(u"data1.csv"_s) +
                                         u" не та, что записана в журнале сбора: её "_s + c.error +
                                         u" изменились после прерванного сбора"_s);
        }
        EXPECT_EQ(testsupport::readFile(folder.file(u"data1.csv"_s)), c.table);
    }
}

// What a run lost (a plan whose request block failed for good, a result page
// given up on) is read back as missing, also after the run completed; its
// continuation takes the lost plan's lines out of the table, and a journal
// whose last record is that rewrite describes either table, the new or the
// old one that was not yet replaced.
TEST(RunJournalTest, LostPlansAndPagesAreContinuedAndTheirLinesTakenOut)
{
    const QByteArray header = "\xEF\xBB\xBF" + output::headerLine().toUtf8() + "\r\n";
    const QByteArray one = "\"a\";\"1\"\r\n";
    const QByteArray partial = "\"b\";\"\"\r\n";  // a plan that lost its customer's page
    const auto sha = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    const QString kLinkC = u"https://p.test/epz/orderplan/pg2020/general-info.html?plan-number=3"_s;
    testsupport::TempFolder folder;
    const QString table = folder.file(u"data1.csv"_s);
    {
        const auto journal = RunJournal::start(folder.path(), u"data1.csv"_s, inputs(), kPortal, kHeader, sha(header));
        journal->recordSearched(0, {kLinkA, kLinkB}, {u"2"_s});
        // The lost plan's lines lie between the header and the next plan's.
        journal->recordPlan(0, harvest::PlanKind::PlanSchedule, kLinkB, 1, kHeader + partial.size(), sha(partial),
                            true);
        journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 1, kHeader + partial.size() + one.size(),
                            sha(one));
        journal->recordKeyPhraseDone(0);
        journal->recordSearched(2, {kLinkC});
        journal->recordPlan(2, harvest::PlanKind::PlanSchedule, kLinkC, 0, kHeader + one.size() + partial.size(),
                            sha(""), true);
        journal->recordKeyPhraseDone(2);
        journal->recordEnd(u"completed"_s);
    }
    ASSERT_TRUE(testsupport::writeFile(table, header + partial + one));

    platform::Outcome<harvest::JournalState> state = harvest::resumableRun(table);
    ASSERT_TRUE(state.ok()) << state.error().toStdString();
    EXPECT_TRUE(state.value().dataMissing());
    EXPECT_TRUE(state.value().holdsLostLines());
    EXPECT_EQ(state.value().lostPages.value(0), QStringList{u"2"_s});
    EXPECT_EQ(state.value().linesWritten, 2);
    harvest::Continuation continuation(std::move(state).value());
    // Key phrase 0 lost a result page: searched again; key phrase 2 lost a
    // plan only: that plan is fetched again without a search.
    EXPECT_FALSE(continuation.passesOverKeyPhrase(0));
    EXPECT_FALSE(continuation.retriesOnlyLostPlans(0));
    EXPECT_FALSE(continuation.passesOverKeyPhrase(2));
    EXPECT_TRUE(continuation.retriesOnlyLostPlans(2));
    ASSERT_EQ(continuation.lostPlansOf(2).size(), 1);
    EXPECT_EQ(continuation.lostPlansOf(2).first().link, kLinkC);
    EXPECT_TRUE(continuation.passesOverPlan(0, harvest::PlanKind::PurchasePlan, kLinkA));
    EXPECT_FALSE(continuation.passesOverPlan(0, harvest::PlanKind::PlanSchedule, kLinkB));

    // Nothing fetched again yet: everything lost is still missing.
    const harvest::Recovery none = continuation.recovery();
    EXPECT_EQ(std::tuple(none.plansLost, none.plansRecovered, none.plansNotRetried, none.pagesLost, none.pagesRecovered,
                         none.pagesNotRetried),
              std::tuple(2, 0, 2, 1, 0, 1));
    EXPECT_TRUE(none.stillMissing());

    const QByteArray journalBefore = testsupport::readFile(folder.file(u"data1.journal"_s));
    QStringList logged;
    {
        const auto journal = RunJournal::reopen(folder.path(), u"data1.csv"_s);
        continuation.takeOutLostLines(folder.path(), journal.get(),
                                      [&logged](const QString& line) { logged.append(line); });
    }
    EXPECT_EQ(testsupport::readFile(table), header + one);
    EXPECT_EQ(logged, QStringList{u"Из таблицы убраны строки планов с недостающими данными (1): эти планы "
                                  u"загружаются заново"_s});
    EXPECT_EQ(continuation.state().tableBytes, kHeader + one.size());
    EXPECT_EQ(continuation.state().linesWritten, 1);
    EXPECT_TRUE(testsupport::filesIn(folder.path(), u"*.part"_s).isEmpty());
    continuation.releaseTableLock();

    // The journal now ends with the rewrite: it describes the new table, and
    // also the old one, put back as if the run had ended before replacing it.
    const QByteArray journalAfter = testsupport::readFile(folder.file(u"data1.journal"_s));
    EXPECT_TRUE(journalAfter.startsWith(journalBefore));
    EXPECT_TRUE(journalAfter.mid(journalBefore.size()).contains("\"r\":\"rewrite\""));
    const struct {
        const char* name;
        QByteArray table;
        qint64 bytes;
        bool lostLines;
    } tables[] = {
        {"Replaced", header + one, kHeader + one.size(), false},
        {"NotYetReplaced", header + partial + one, kHeader + partial.size() + one.size(), true},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(testsupport::writeFile(table, t.table));
        const platform::Outcome<harvest::JournalState> again = harvest::resumableRun(table);
        ASSERT_TRUE(again.ok()) << again.error().toStdString();
        EXPECT_EQ(again.value().tableBytes, t.bytes);
        EXPECT_EQ(again.value().holdsLostLines(), t.lostLines);
        EXPECT_EQ(again.value().lostPlans.size(), 2);
    }

    // What a continuation fetched again is counted; a plan walked without a
    // loss is lost no more, and a run that completed with nothing missing is
    // not continued.
    continuation.planWalked(0, harvest::PlanKind::PlanSchedule, kLinkB, false);
    continuation.planWalked(2, harvest::PlanKind::PlanSchedule, kLinkC, true);
    continuation.keyPhraseSearched(0, 0);
    const harvest::Recovery some = continuation.recovery();
    EXPECT_EQ(std::tuple(some.plansLost, some.plansRecovered, some.plansNotRetried, some.pagesLost, some.pagesRecovered,
                         some.pagesNotRetried),
              std::tuple(2, 1, 0, 1, 1, 0));
    EXPECT_FALSE(some.stillMissing());
    ASSERT_TRUE(testsupport::writeFile(table, header + one));
    {
        const auto journal = RunJournal::resume(folder.path(), u"data1.csv"_s, kHeader + one.size());
        journal->recordSearched(0, {kLinkA, kLinkB});
        journal->recordPlan(0, harvest::PlanKind::PlanSchedule, kLinkB, 0, kHeader + one.size(), sha(""));
        journal->recordPlan(2, harvest::PlanKind::PlanSchedule, kLinkC, 0, kHeader + one.size(), sha(""));
        journal->recordEnd(u"completed"_s);
    }
    const platform::Outcome<harvest::JournalState> complete = harvest::resumableRun(table);
    ASSERT_FALSE(complete.ok());
    EXPECT_TRUE(complete.error().contains(u"уже завершён"_s)) << complete.error().toStdString();
}

}  // namespace
