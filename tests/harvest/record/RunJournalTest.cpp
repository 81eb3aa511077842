#include "harvest/record/RunJournal.h"

#include "harvest/record/Continuation.h"

#include "tests/support/Files.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using harvest::RunJournal;

namespace {

const QString kLinkA = u"https://p.test/epz/orderplan/purchase-plan/card/common-info.html?guid=A&regNumber=1"_s;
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
    const auto journal = RunJournal::start(folder, table, inputs(), 300);
    journal->recordSearched(0, {kLinkA, kLinkB});
    journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 3, 900);
    journal->recordPlan(0, harvest::PlanKind::PlanSchedule, kLinkB, 0, 900);
    journal->recordKeyPhraseDone(0);
    journal->recordSearched(2, {kLinkB});
    journal->recordPlan(2, harvest::PlanKind::PlanSchedule, kLinkB, 4, 1500);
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
    EXPECT_EQ(state.value().tableBytes, 1500);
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
        const auto journal = RunJournal::start(folder.path(), u"data7.csv"_s, inputs(), 300);
        journal->recordPlan(0, harvest::PlanKind::PurchasePlan, kLinkA, 3, 900);
    }
    // The process died in the middle of the next record.
    QByteArray bytes = testsupport::readFile(path);
    bytes += "{\"bytes\":2000,\"kind\":\"223-";
    ASSERT_TRUE(testsupport::writeFile(path, bytes));

    platform::Outcome<harvest::JournalState> state = harvest::readJournal(path);
    ASSERT_TRUE(state.ok()) << state.error().toStdString();
    EXPECT_EQ(state.value().tableBytes, 900);

    // The continuation writes its records on whole lines.
    RunJournal::resume(folder.path(), u"data7.csv"_s, 900)->recordKeyPhraseDone(0);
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
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data7.csv"_s), QByteArray(1600, 'x')));
    ASSERT_TRUE(harvest::resumableRun(folder.file(u"data7.csv"_s)).ok());

    // The table lost what the journal says it holds.
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data7.csv"_s), QByteArray(1400, 'x')));
    platform::Outcome<harvest::JournalState> state = harvest::resumableRun(folder.file(u"data7.csv"_s));
    ASSERT_FALSE(state.ok());
    EXPECT_TRUE(state.error().contains(u"меньше данных"_s)) << state.error().toStdString();

    // A journal of another table.
    ASSERT_TRUE(QFile::copy(folder.file(u"data7.journal"_s), folder.file(u"data8.journal"_s)));
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data8.csv"_s), QByteArray(1600, 'x')));
    state = harvest::resumableRun(folder.file(u"data8.csv"_s));
    ASSERT_FALSE(state.ok());
    EXPECT_TRUE(state.error().contains(u"относится к таблице data7.csv"_s)) << state.error().toStdString();

    // A completed run.
    RunJournal::start(folder.path(), u"data9.csv"_s, inputs(), 300)->recordEnd(u"completed"_s);
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"data9.csv"_s), QByteArray(300, 'x')));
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
    const auto unfinished = [&](const QString& table, const QStringList& keys, qint64 secondsAgo) {
        harvest::ControlSnapshot c = inputs();
        c.keyLines = keys;
        RunJournal::start(folder.path(), table, c, 300)->recordEnd(u"stopped"_s);
        EXPECT_TRUE(testsupport::writeFile(folder.file(table), QByteArray(300, 'x')));
        QFile journal(folder.file(RunJournal::fileNameFor(table)));
        EXPECT_TRUE(journal.open(QIODevice::ReadWrite));
        EXPECT_TRUE(
            journal.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    unfinished(u"data1.csv"_s, {u"A"_s}, 300);
    unfinished(u"data2.csv"_s, {u"A"_s}, 100);
    unfinished(u"data3.csv"_s, {u"B"_s}, 10);
    {
        // The newest journal of A belongs to a completed run.
        harvest::ControlSnapshot c = inputs();
        c.keyLines = {u"A"_s};
        RunJournal::start(folder.path(), u"data4.csv"_s, c, 300)->recordEnd(u"completed"_s);
        ASSERT_TRUE(testsupport::writeFile(folder.file(u"data4.csv"_s), QByteArray(300, 'x')));
    }

    const std::optional<harvest::UnfinishedRun> a = harvest::unfinishedRunIn(folder.path(), {u"A"_s});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->tablePath, folder.file(u"data2.csv"_s));
    const std::optional<harvest::UnfinishedRun> b = harvest::unfinishedRunIn(folder.path(), {u"B"_s});
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->tablePath, folder.file(u"data3.csv"_s));
    EXPECT_FALSE(harvest::unfinishedRunIn(folder.path(), {u"A"_s, u"B"_s}).has_value());
}

}  // namespace
