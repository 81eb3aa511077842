#include "FixtureLines.h"

#include "harvest/extraction/PlanSchedule.h"
#include "harvest/extraction/PurchasePlan.h"
#include "harvest/seam/RunEvents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kLink = u"https://portal.test/epz/orderplan/pg2020/general-info.html?plan-number=202203730000123"_s;
const QString kPrintForm = u"https://portal.test/epz/orderplan/os/printForm/view.html?printFormId=777"_s;
const QString kCustomer = u"https://portal.test/epz/organization/view/info.html?organizationCode=200"_s;
const QString kCard = u"https://portal.test/epz/organization/view/card.html?organizationCode=100"_s;
const QString kKeyPhrase = u"5001234567 "_s;

const QString kKeyField = u" 5001234567"_s;
const QStringList kLines = ScheduleFixtureLines(kKeyField, kLink);

class PlanScheduleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + u"/"_s;
        m_run = std::make_unique<testsupport::FakeRun>(m_folder);
        ServeFixture(*m_run, kLink, u"schedule/plan.html"_s);
        ServeFixture(*m_run, kPrintForm, u"schedule/printform.html"_s);
        ServeFixture(*m_run, kCustomer, u"customer.html"_s);
        ServeFixture(*m_run, kCard, u"card.html"_s);
    }

    testsupport::FakeRun& run() { return *m_run; }

    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<testsupport::FakeRun> m_run;
};

// The "№" row, the row with a one-character cell 2, the rows of header cells,
// the total row and the row after it are not written.
TEST_F(PlanScheduleTest, WritesPositionsAndOneLinePerFurtherCode)
{
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().tableBytes(), TableFileWith(kLines));
    EXPECT_TRUE(run().positionsWritten());
    EXPECT_EQ(run().progressSteps(), 1);
    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink, u"paced "_s + kPrintForm, u"paced "_s + kCustomer,
                                             u"plain "_s + kCard}));
    EXPECT_EQ(run().log(),
              QStringList({u"Загружаем "_s + kLink, u"Загружаем "_s + kPrintForm, u"Загружаем "_s + kCustomer}));

    QFile copy(m_folder + u"202203730000123.html"_s);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), FixtureBytes(u"schedule/printform.html"_s));
}

// With plain "<tr>" rows the total row is found the same way.
TEST_F(PlanScheduleTest, PlainRowsLoseOnlyTheTotalAndWhatFollows)
{
    QByteArray page = FixtureBytes(u"schedule/printform.html"_s);
    page.replace("<tr class=\"odd\">", "<tr>")
        .replace("<tr class=\"even\">", "<tr>")
        .replace("<tr class=\"total\">", "<tr>");
    ASSERT_FALSE(page.contains("<tr class"));
    run().serve(kPrintForm, page);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().tableBytes(), TableFileWith(kLines));
}

// Without the total marker every row stays: the row after it is written too.
TEST_F(PlanScheduleTest, PrintFormWithoutTotalKeepsAllRows)
{
    QByteArray page = FixtureBytes(u"schedule/printform.html"_s);
    page.replace(u"Всего для осуществления закупок"_s.toUtf8(), u"Итого"_s.toUtf8());
    run().serve(kPrintForm, page);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    const QString afterTotal = ScheduleFixtureLine(kKeyField, kLink,
                                                   u"\" 223770123456777010100100090000000244\";\"Строка после итога\";"
                                                   u"\" 99.99.99.999\";\"После итога\";"_s,
                                                   u"1,00"_s, u"2024"_s);
    // The total row itself: cell 2 is "Итого" (colspan 4), cells 5 and 6 empty.
    const QString total =
        ScheduleFixtureLine(kKeyField, kLink, u"\" Итого\";\"\";\" Итого\";\"Итого\";"_s, u"11734567,89"_s, QString());
    EXPECT_EQ(run().tableBytes(), TableFileWith(kLines + QStringList({total, afterTotal})));
}

TEST_F(PlanScheduleTest, PrintFormWithOneTableBreakWritesNoLine)
{
    QByteArray page = FixtureBytes(u"schedule/printform.html"_s);
    page.replace("</table><br>\n<table class=\"info\">", "</table>\n<table class=\"info\">");
    run().serve(kPrintForm, page);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);
    EXPECT_EQ(run().tableBytes(), TableFileWith({}));
    EXPECT_FALSE(run().positionsWritten());
}

// The filter reads the raw purchase-object cell: a word split by a tag there
// does not match; further code lines follow their position through the filter.
TEST_F(PlanScheduleTest, SubjectFilterReadsTheRawObjectCell)
{
    run().controls().filterKeys2 = true;
    run().controls().subjectLines = {u"  канцтоваров  "_s, u"Строительство"_s, u""_s};
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().tableBytes(), TableFileWith(kLines.mid(1, 3)));
    EXPECT_EQ(run().log().mid(3),
              QStringList({u"Позиция с объектом закупки <Поставка &laquo;ноутбуков&raquo;> отфильтрована"_s,
                           u"Позиция с объектом закупки <<b>Строи</b>тельство школы> отфильтрована"_s}));
}

TEST_F(PlanScheduleTest, SubjectFilterWithoutWordsFiltersEveryPosition)
{
    run().controls().filterKeys2 = true;
    run().controls().subjectLines = {u" "_s};
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().tableBytes(), TableFileWith({}));
    EXPECT_FALSE(run().positionsWritten());
    EXPECT_EQ(run().log().size(), 3 + 3);
}

// A link with both markers goes through both extractions, as the plan walk
// hands it on: guid and plan number both come from the one link.
TEST_F(PlanScheduleTest, LinkWithGuidAndPlanNumberIsReadByBothExtractions)
{
    const QString link = u"https://portal.test/epz/orderplan/card.html?guid=G1&plan-number=P7"_s;
    const QString purchasePrintForm =
        u"https://portal.test/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=G1"_s;
    ServeFixture(run(), link, u"schedule/plan.html"_s);
    ServeFixture(run(), purchasePrintForm, u"purchase/printform.html"_s);

    harvest::ExtractPurchasePlan(run(), link, kKeyPhrase);
    harvest::ExtractPlanSchedule(run(), link, kKeyPhrase);

    EXPECT_EQ(run().progressSteps(), 2);
    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + link, u"paced "_s + purchasePrintForm, u"paced "_s + link,
                                             u"paced "_s + kPrintForm, u"paced "_s + kCustomer, u"plain "_s + kCard}));
    // No regNumber: the purchase plan's copy is ".html"; the plan number is P7.
    EXPECT_TRUE(QFile::exists(m_folder + u".html"_s));
    EXPECT_TRUE(QFile::exists(m_folder + u"P7.html"_s));
    const QByteArray table = run().tableBytes();
    EXPECT_EQ(table.count(u"\"223-ФЗ\""_s.toUtf8()), 5);
    EXPECT_EQ(table.count(u"\"44-ФЗ\""_s.toUtf8()), 6);
    EXPECT_TRUE(table.contains(u"\" 5001234567\";\"2022\";\"P7\";"_s.toUtf8()));
}

QStringList AllLinesWithoutCard()
{
    QStringList lines;
    for (const QString& line : kLines)
        lines.append(WithoutCardColumns(line));
    return lines;
}

// The card fails 11 times: each attempt fetches the customer page again; the
// lines are written with columns 19 to 22 empty.
TEST_F(PlanScheduleTest, CardFailingElevenTimesLeavesCardColumnsEmpty)
{
    run().failTimes(kCard, 11);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().tableBytes(), TableFileWith(AllLinesWithoutCard()));
    QStringList log = {u"Загружаем "_s + kLink, u"Загружаем "_s + kPrintForm};
    for (int attempt = 0; attempt < 11; ++attempt) {
        log.append(u"Загружаем "_s + kCustomer);
        log.append(u"Ошибка: ERROR 5001234567 : Service Unavailable"_s);
    }
    EXPECT_EQ(run().log(), log);
    EXPECT_EQ(run().requests().count(u"plain "_s + kCard), 11);
}

// A card that fails 10 times is read at the 11th attempt.
TEST_F(PlanScheduleTest, CardFailingTenTimesIsReadAtTheLastAttempt)
{
    run().failTimes(kCard, 10);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);
    EXPECT_EQ(run().tableBytes(), TableFileWith(kLines));
    EXPECT_EQ(run().log().count(u"Ошибка: ERROR 5001234567 : Service Unavailable"_s), 10);
}

// Stop during group B, at the end of its wait or when its request returns:
// no line of the plan, no copy of the print form; the plan page was fetched.
TEST_F(PlanScheduleTest, StopDuringPrintFormWritesNothingAndSavesNoCopy)
{
    for (const auto point : {testsupport::FakeRun::StopPoint::EndOfWait, testsupport::FakeRun::StopPoint::OnReturn}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + u"/"_s;
        testsupport::FakeRun stopped(folder);
        ServeFixture(stopped, kLink, u"schedule/plan.html"_s);
        ServeFixture(stopped, kPrintForm, u"schedule/printform.html"_s);
        stopped.stopAtPacedRequest(2, point);
        EXPECT_THROW(harvest::ExtractPlanSchedule(stopped, kLink, kKeyPhrase), harvest::RunStopped);

        EXPECT_EQ(stopped.tableBytes(), TableFileWith({}));
        EXPECT_FALSE(stopped.positionsWritten());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({u"data1.csv"_s}));
        EXPECT_EQ(stopped.requests().value(0), u"paced "_s + kLink);
        EXPECT_EQ(stopped.requests().size(), point == testsupport::FakeRun::StopPoint::EndOfWait ? 1 : 2);
        EXPECT_FALSE(stopped.log().join(u"\n"_s).contains(u"Ошибка"_s));
    }
}

// A plan page without a print-form reference and without a customer link:
// nothing but the plan page is requested, and each gap is logged once.
TEST_F(PlanScheduleTest, PlanPageWithoutPrintFormIdOrCustomerLinkSendsNoFurtherRequest)
{
    QByteArray page = FixtureBytes(u"schedule/plan.html"_s);
    page.replace("?printFormId=777", "");
    page.replace("<a href=\"/epz/organization/view/info.html?organizationCode=200\">", "<a>");
    run().serve(kLink, page);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink}));
    EXPECT_EQ(run().log(), QStringList({u"Загружаем "_s + kLink,
                                        u"На странице плана "_s + kLink +
                                            u" не найден идентификатор печатной формы: печатная форма не загружается"_s,
                                        u"На странице плана "_s + kLink +
                                            u" не найдена ссылка на заказчика: данные заказчика не загружаются"_s}));
    EXPECT_EQ(run().tableBytes(), TableFileWith({}));
}

// Without a customer link the positions are still written, with empty card columns.
TEST_F(PlanScheduleTest, PlanPageWithoutCustomerLinkKeepsThePlansLines)
{
    QByteArray page = FixtureBytes(u"schedule/plan.html"_s);
    page.replace("<a href=\"/epz/organization/view/info.html?organizationCode=200\">", "<a>");
    run().serve(kLink, page);
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink, u"paced "_s + kPrintForm}));
    EXPECT_EQ(run().tableBytes(), TableFileWith(AllLinesWithoutCard()));
    EXPECT_EQ(run().log().size(), 3);
}

TEST_F(PlanScheduleTest, CustomerPageWithoutCardLinkSendsNoCardRequest)
{
    run().serve(kCustomer, "<html><span>УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ</span><a>нет ссылки</a></html>");
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink, u"paced "_s + kPrintForm, u"paced "_s + kCustomer}));
    EXPECT_EQ(run().log().value(3), u"На странице заказчика "_s + kCustomer +
                                        u" не найдена ссылка на учетную карточку: карточка не загружается"_s);
    EXPECT_EQ(run().log().size(), 4);
    EXPECT_EQ(run().tableBytes(), TableFileWith(AllLinesWithoutCard()));
}

// A print-form copy that cannot be written (here a folder stands under its
// name; on a full disk the same) is no failed request: the print form is
// requested once, one log line names the file and the reason, and the
// positions the portal sent are written all the same.
TEST_F(PlanScheduleTest, CopyThatCannotBeWrittenIsLoggedAndThePositionsKept)
{
    ASSERT_TRUE(QDir(m_folder).mkdir(u"202203730000123.html"_s));
    harvest::ExtractPlanSchedule(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().requests().count(u"paced "_s + kPrintForm), 1);
    EXPECT_EQ(run().pauses(), 0);
    const QStringList log = run().log();
    ASSERT_GE(log.size(), 3);
    EXPECT_TRUE(
        log.at(2).startsWith(u"Не удалось сохранить печатную форму в файл "_s + m_folder + u"202203730000123.html: "_s))
        << log.at(2).toStdString();
    EXPECT_TRUE(log.filter(u"ERROR"_s).isEmpty());
    EXPECT_EQ(run().tableBytes(), TableFileWith(kLines));
}

// A plan number that holds a path is saved under a safe name inside the folder.
TEST_F(PlanScheduleTest, PlanNumberWithPathIsSavedInsideTheFolder)
{
    const QString link = u"https://portal.test/epz/orderplan/pg2020/general-info.html?plan-number=../../evil"_s;
    ServeFixture(run(), link, u"schedule/plan.html"_s);
    harvest::ExtractPlanSchedule(run(), link, kKeyPhrase);

    EXPECT_TRUE(QFile::exists(m_folder + u"______evil.html"_s));
    EXPECT_FALSE(QFile::exists(m_folder + u"../../evil.html"_s));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({u"______evil.html"_s, u"data1.csv"_s}));
}

}  // namespace
