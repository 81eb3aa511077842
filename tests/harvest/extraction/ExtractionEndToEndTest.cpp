// Whole runs of harvest::TScraper with a console front end against the demo portal,
// which serves the fixture plans of fixtures/ as hand-written plans: the lines
// each run writes are compared with the lines worked out by hand.

#include "FixtureLines.h"

#include "harvest/run/uScraper.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/RecordingFrontEnd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kKey = u"9911000001"_s;
const QString kKeyField = u" 9911000001"_s;
const QString kPurchasePath = u"/epz/orderplan/purchase-plan/card/common-info.html?guid=ABC-1&regNumber=2210001"_s;
const QString kPurchasePrintFormPath = u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=ABC-1"_s;
const QString kSchedulePath = u"/epz/orderplan/pg2020/general-info.html?plan-number=202203730000123"_s;

class ExtractionEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fixtures.isValid());
        ASSERT_TRUE(m_program.isValid());
        m_folder = m_program.path() + u"/"_s;
    }

    // The purchase plan of fixtures/purchase; entry is a literal search entry
    // block for it (empty: the portal writes one).
    void addPurchasePlan(const QByteArray& entry = {})
    {
        const QString dir = m_fixtures.path() + u"/e2e-purchase/"_s;
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(testsupport::writeFile(dir + u"fixture.txt"_s,
                                           "kind = purchase-plan\n"
                                           "key = 9911000001\n"
                                           "guid = ABC-1\n"
                                           "reg-number = 2210001\n"
                                           "year = 2022\n"
                                           "modified = 10.11.2026\n"
                                           "customer = /epz/organization/view/info.html?organizationCode=100\n"
                                           "card = /epz/organization/view/card.html?organizationCode=100\n"));
        ASSERT_TRUE(testsupport::writeFile(dir + u"plan.html"_s, FixtureBytes(u"purchase/plan.html"_s)));
        ASSERT_TRUE(testsupport::writeFile(dir + u"print-form.html"_s, FixtureBytes(u"purchase/printform.html"_s)));
        ASSERT_TRUE(testsupport::writeFile(dir + u"customer.html"_s, FixtureBytes(u"customer.html"_s)));
        ASSERT_TRUE(testsupport::writeFile(dir + u"card.html"_s, FixtureBytes(u"card.html"_s)));
        if (!entry.isEmpty()) {
            ASSERT_TRUE(testsupport::writeFile(dir + u"entry.html"_s, entry));
        }
    }

    // The plan-schedule of fixtures/schedule, listed after the purchase plan.
    void addPlanSchedule()
    {
        const QString dir = m_fixtures.path() + u"/e2e-schedule/"_s;
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(testsupport::writeFile(dir + u"fixture.txt"_s,
                                           "kind = plan-schedule\n"
                                           "key = 9911000001\n"
                                           "plan-number = 202203730000123\n"
                                           "print-form-id = 777\n"
                                           "year = 2022\n"
                                           "modified = 09.11.2026\n"
                                           "customer = /epz/organization/view/info.html?organizationCode=200\n"
                                           "card = /epz/organization/view/card.html?organizationCode=200\n"));
        ASSERT_TRUE(testsupport::writeFile(dir + u"plan.html"_s, FixtureBytes(u"schedule/plan.html"_s)));
        ASSERT_TRUE(testsupport::writeFile(dir + u"print-form.html"_s, FixtureBytes(u"schedule/printform.html"_s)));
        ASSERT_TRUE(testsupport::writeFile(dir + u"customer.html"_s, FixtureBytes(u"customer.html"_s)
                                                                         .replace("card.html?organizationCode=100",
                                                                                  "card.html?organizationCode=200")));
        ASSERT_TRUE(testsupport::writeFile(dir + u"card.html"_s, FixtureBytes(u"card.html"_s)));
    }

    void startPortal()
    {
        m_portal = std::make_unique<testsupport::DemoPortal>(QStringList({u"--fixtures"_s, m_fixtures.path()}));
    }

    std::unique_ptr<harvest::TScraper> makeRun()
    {
        harvest::ControlSnapshot controls;
        controls.keyLines = {kKey};
        controls.yearFrom = 2021;
        controls.yearTo = 2023;
        harvest::RunSettings settings = testsupport::portalRunSettings(*m_portal, m_folder);
        settings.makeWorkbook = false;
        auto run = std::make_unique<harvest::TScraper>(controls, settings, m_frontEnd);
        run->setFreeOnTerminate(false);
        return run;
    }

    static harvest::TScraper::End finish(harvest::TScraper& run)
    {
        const bool ended = run.waitForEnd(std::chrono::seconds(120));
        EXPECT_TRUE(ended) << "the run did not end in time";
        if (!ended) {
            run.setTerminated();
            run.waitForEnd(std::chrono::seconds(60));
        }
        run.wait();
        return run.runEnd();
    }

    // The table file the run wrote (the only "data*.csv" in the folder).
    QByteArray tableBytes() const
    {
        const QStringList tables = QDir(m_folder).entryList({u"data*.csv"_s}, QDir::Files);
        if (tables.size() != 1)
            return "<" + QByteArray::number(tables.size()) + " table files>";
        QFile file(m_folder + tables.first());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QByteArray folderFile(const QString& name) const
    {
        QFile file(m_folder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString url(const QString& path) const { return m_portal->url(path); }

    QTemporaryDir m_fixtures;
    QTemporaryDir m_program;
    QString m_folder;
    std::unique_ptr<testsupport::DemoPortal> m_portal;
    testsupport::RecordingFrontEnd m_frontEnd;
};

TEST_F(ExtractionEndToEndTest, RunWritesTheLinesOfBothPlanKinds)
{
    addPurchasePlan();
    addPlanSchedule();
    startPortal();
    auto run = makeRun();
    run->start();
    ASSERT_EQ(finish(*run), harvest::TScraper::End::Completed) << m_frontEnd.messages().join(u"\n"_s).toStdString();

    EXPECT_EQ(tableBytes(), TableFileWith(PurchaseFixtureLines(kKeyField, url(kPurchasePath)) +
                                          ScheduleFixtureLines(kKeyField, url(kSchedulePath))));
    EXPECT_EQ(folderFile(u"2210001.html"_s), FixtureBytes(u"purchase/printform.html"_s));
    EXPECT_EQ(folderFile(u"202203730000123.html"_s), FixtureBytes(u"schedule/printform.html"_s));
    const QStringList log = m_frontEnd.messages();
    EXPECT_TRUE(log.contains(u"Загружаем "_s + url(kPurchasePrintFormPath)));
    EXPECT_TRUE(log.contains(u"Загружаем "_s + url(u"/epz/orderplan/os/printForm/view.html?printFormId=777"_s)));
    EXPECT_FALSE(log.join(u"\n"_s).contains(u"Ошибка"_s));
}

// The purchase plan's card fails 11 times: its lines have columns 19 to 22
// empty; the plan-schedule's card, asked for afterwards, is read.
TEST_F(ExtractionEndToEndTest, CardFailingElevenTimesLeavesItsColumnsEmpty)
{
    addPurchasePlan();
    addPlanSchedule();
    startPortal();
    m_portal->addFault(u"fail"_s, u"path=/epz/organization/view/card.html&count=11&status=503&reason=Unavailable"_s);
    auto run = makeRun();
    run->start();
    ASSERT_EQ(finish(*run), harvest::TScraper::End::Completed) << m_frontEnd.messages().join(u"\n"_s).toStdString();

    QStringList lines;
    for (const QString& line : PurchaseFixtureLines(kKeyField, url(kPurchasePath)))
        lines.append(WithoutCardColumns(line));
    lines += ScheduleFixtureLines(kKeyField, url(kSchedulePath));
    EXPECT_EQ(tableBytes(), TableFileWith(lines));
    EXPECT_EQ(m_frontEnd.messages().count(u"Ошибка: ERROR 9911000001: Unavailable"_s), 11);
    EXPECT_EQ(
        m_frontEnd.messages().count(u"Загружаем "_s + url(u"/epz/organization/view/info.html?organizationCode=100"_s)),
        11);
}

// Stop while the print form's request is in flight: the run ends when it
// returns, writes no line of the plan and saves no copy.
TEST_F(ExtractionEndToEndTest, StopDuringPrintFormWritesNothingAndSavesNoCopy)
{
    addPurchasePlan();
    startPortal();
    m_portal->addFault(u"stall"_s, u"path=/epz/orderplan/purchase-plan/printForm/&seconds=2"_s);
    auto run = makeRun();
    run->start();
    const QString printFormLine = u"Загружаем "_s + url(kPurchasePrintFormPath);
    const QDeadlineTimer deadline(60000);
    while (!m_frontEnd.messages().contains(printFormLine) && !deadline.hasExpired() && !run->waitForEnd({}))
        QThread::msleep(5);
    run->setTerminated();
    ASSERT_EQ(finish(*run), harvest::TScraper::End::Stopped) << m_frontEnd.messages().join(u"\n"_s).toStdString();

    EXPECT_EQ(tableBytes(), TableFileWith({}));
    EXPECT_EQ(folderFile(u"2210001.html"_s), "<missing>");
    EXPECT_FALSE(m_frontEnd.messages().contains(u"Сбор данных завершен"_s));
}

// A link with both "guid=" and "plan-number=" goes through both extractions:
// the purchase plan writes its lines, the plan-schedule finds neither a
// print form nor a customer link on the purchase plan's page, sends no
// request for them and logs so; the bar advances twice.
TEST_F(ExtractionEndToEndTest, LinkWithGuidAndPlanNumberGoesThroughBothExtractions)
{
    const QString path =
        u"/epz/orderplan/purchase-plan/card/common-info.html?guid=ABC-1&plan-number=P7&regNumber=2210001"_s;
    addPurchasePlan(
        "<div class=\"search-registry-entry-block box-shadow-search-input\">\n"
        "<div class=\"registry-entry__header-mid__number\"><a href=\"{{BASE}}/epz/orderplan/purchase-plan/"
        "card/common-info.html?guid=ABC-1&amp;plan-number=P7&amp;regNumber=2210001\">№ 2210001</a></div>\n"
        "</div>\n");
    startPortal();
    auto run = makeRun();
    run->start();
    ASSERT_EQ(finish(*run), harvest::TScraper::End::Completed) << m_frontEnd.messages().join(u"\n"_s).toStdString();

    EXPECT_EQ(tableBytes(), TableFileWith(PurchaseFixtureLines(kKeyField, url(path))));
    const QStringList log = m_frontEnd.messages();
    EXPECT_EQ(log.count(u"Загружаем "_s + url(path)), 2);
    EXPECT_TRUE(log.contains(u"На странице плана "_s + url(path) +
                             u" не найден идентификатор печатной формы: печатная форма не загружается"_s));
    EXPECT_TRUE(log.contains(u"На странице плана "_s + url(path) +
                             u" не найдена ссылка на заказчика: данные заказчика не загружаются"_s));
    // The plan walk: maximum 1 (one link), then one step per extraction.
    const auto reports = m_frontEnd.progressReports();
    const std::vector<std::pair<int, int>> walk = {{0, 1}, {1, 1}, {2, 1}};
    EXPECT_NE(std::search(reports.begin(), reports.end(), walk.begin(), walk.end()), reports.end());
    // The purchase plan's copy is named after its registry number; the plan
    // number "P7&regNumber=2210001" is not asked for, so no copy bears it.
    EXPECT_EQ(folderFile(u"2210001.html"_s), FixtureBytes(u"purchase/printform.html"_s));
    EXPECT_EQ(QDir(m_folder).entryList({u"P7*"_s}, QDir::Files), QStringList());
}

}  // namespace
