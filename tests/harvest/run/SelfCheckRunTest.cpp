// Whole runs against the demo portal that check themselves: the demo harvest
// without a warning, and the portal's faults that a run must warn of, in its
// summary and in its report file, whose counts agree with the table and with
// the portal's request log.
#include "tests/support/RunHarness.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/QStringPrinter.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString kDemoKey = u"7530000048"_s;
// Marks the log lines that count as warnings; warningsOf selects by this prefix alone.
const QString kWarning = u"Предупреждение: "_s;

// The two arguments of the portal's addFault, kept as data so that a case can list several.
struct Fault {
    QString kind;
    QString params;
};

// Each test gets its own portal and folder, so faults, request counts and written files of one
// test cannot leak into another. A test adds its faults first, then calls runToEnd, and only then
// reads the report or the table.
class SelfCheckRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        portal = std::make_unique<testsupport::DemoPortal>();
        h.settings = testsupport::portalRunSettings(*portal, h.folder());
        h.settings.makeWorkbook = false;
        // The window's default years: the demo customer has two plans of each kind in them.
        const int year = QDate::currentDate().year();
        h.controls.yearFrom = year - 1;
        h.controls.yearTo = year + 1;
        h.controls.keyLines = {kDemoKey};
    }

    // Used in place of the harness's own runToEnd, which destroys the run before returning: the
    // check has to be read from the run while it still exists, after finish has waited for its
    // end.
    RunOutcome runToEnd()
    {
        std::unique_ptr<harvest::TScraper> run = h.makeRun();
        run->start();
        RunOutcome out = h.finish(*run);
        check = run->check();
        return out;
    }

    // Reads the single report file and compares its name with the one in check, so runToEnd must
    // come first. EXPECT is used because ASSERT cannot return from a function with a value; with
    // no file the caller gets an empty object, whose lookups give zeros and empty lists.
    QJsonObject report() const
    {
        const QStringList files = testsupport::filesIn(h.folder(), u"report-*.json"_s);
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        EXPECT_EQ(files.first(), check.reportFile);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(h.readFile(files.first()), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    // The table's lines, each split into its 24 fields.
    QList<QStringList> tableRows() const
    {
        const QStringList tables = testsupport::filesIn(h.folder(), u"data*.csv"_s);
        EXPECT_EQ(tables.size(), 1);
        QList<QStringList> rows;
        if (tables.isEmpty())
            return rows;
        QList<QByteArray> lines = testsupport::tableLines(h.folder() + tables.first());
        // The first line is no position and would put the row count one above the report's.
        if (!lines.isEmpty())
            lines.removeFirst();
        for (const QByteArray& line : std::as_const(lines)) {
            const QString text = QString::fromUtf8(line);
            // Drops the outer quotes and splits at the quotes and semicolon between fields:
            // "a";"b" has 7 characters, mid(1, 5) leaves a";"b, and the split gives a and b.
            // Quotes inside a field are not unescaped, and a field holding the separator itself
            // would be cut in two.
            rows.append(text.mid(1, text.size() - 2).split(u"\";\""_s));
        }
        return rows;
    }

    // Keeps the order of the log, which lets the result be compared with the report's messages as
    // a list.
    static QStringList warningsOf(const RunOutcome& out)
    {
        QStringList warnings;
        for (const QString& line : out.log)
            if (line.startsWith(kWarning))
                warnings.append(line);
        return warnings;
    }

    // The plans of the report, in the order walked.
    static QList<QJsonObject> plansOf(const QJsonObject& report)
    {
        // Plans of several key phrases end up in one flat list. A report without these keys gives
        // an empty list, so callers check the size before they take elements.
        QList<QJsonObject> plans;
        for (const QJsonValue& key : report[u"keyPhrases"_s].toArray())
            for (const QJsonValue& plan : key[u"plans"_s].toArray())
                plans.append(plan.toObject());
        return plans;
    }

    std::unique_ptr<testsupport::DemoPortal> portal;
    RunHarness h;
    // Filled by runToEnd; before that it holds no result of a run.
    harvest::TScraper::Check check;
};

// Counts the same harvest from four sides, the log, the table, the report and the portal's request
// log, so that a number wrong in one of them shows up against the others.
TEST_F(SelfCheckRunTest, DemoHarvestHasNoWarningAndItsReportAgreesWithTheTableAndThePortal)
{
    const RunOutcome out = runToEnd();
    ASSERT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_EQ(warningsOf(out), QStringList());
    EXPECT_EQ(check.warnings, 0);
    EXPECT_FALSE(check.dataMissing);
    EXPECT_TRUE(check.planWalkReached);

    const QList<QStringList> rows = tableRows();
    ASSERT_FALSE(rows.isEmpty());
    // The summary follows the export and precedes the saved log's line.
    const qsizetype finished = out.log.indexOf(u"Сбор данных завершен"_s);
    // indexOf looks for a whole line, so the counts in it, the table's row number included, have
    // to match exactly.
    const qsizetype summary = out.log.indexOf(
        u"Итог по ключевой фразе <7530000048>: поиск сообщил записей: 4, собрано планов: 4, планов со строками: 4, "
        u"строк позиций: "_s +
        QString::number(rows.size()));
    // Also fails when the summary is absent: its index is then -1, which is never above finished.
    // The reads at summary + 1 and + 2 rely on this.
    ASSERT_GT(summary, finished) << out.log.join(u"\n"_s).toStdString();
    EXPECT_EQ(out.log.at(summary + 1), u"Проверка сбора: предупреждений нет"_s);
    EXPECT_EQ(out.log.at(summary + 2), u"Отчет о сборе записан в "_s + check.reportFile);
    EXPECT_TRUE(out.log.last().startsWith(u"Работа завершена, лог записан в "_s));

    const QJsonObject r = report();
    EXPECT_EQ(r[u"end"_s].toString(), u"completed"_s);
    EXPECT_FALSE(r[u"dataMissing"_s].toBool());
    EXPECT_TRUE(r[u"warnings"_s].toArray().isEmpty());
    EXPECT_EQ(r[u"inputs"_s][u"keyPhrases"_s].toArray(), QJsonArray{kDemoKey});
    EXPECT_EQ(r[u"inputs"_s][u"portal"_s].toString(), portal->baseUrl());
    // The pass phrase is no input of the report.
    EXPECT_FALSE(h.readFile(check.reportFile).contains(portal->passphrase()));

    // Lines: per plan, as many as the table holds of the plan's link.
    std::map<QString, int> linesByLink;
    // The link is the last of the 24 fields. value() gives an empty string for a row that is too
    // short, where at() would stop the program.
    for (const QStringList& row : rows)
        ++linesByLink[row.value(23)];
    const QList<QJsonObject> plans = plansOf(r);
    ASSERT_EQ(plans.size(), 4);
    int planRequests = 0;
    for (const QJsonObject& plan : plans) {
        // A link the table does not hold counts as 0 here, so a plan that claims lines under such
        // a link fails.
        EXPECT_EQ(plan[u"lines"_s].toInt(), linesByLink[plan[u"link"_s].toString()])
            << plan[u"link"_s].toString().toStdString();
        EXPECT_TRUE(plan[u"positionsTable"_s].toBool());
        EXPECT_EQ(plan[u"printForm"_s].toString(), u"loaded"_s);
        planRequests += plan[u"requests"_s].toInt();
    }
    EXPECT_EQ(r[u"lines"_s].toInt(), rows.size());

    // Requests: as many as the portal answered, the search's and the plans' together.
    const QList<testsupport::PortalRequest> requests = portal->requests();
    const QJsonObject key = r[u"keyPhrases"_s].toArray().at(0).toObject();
    EXPECT_EQ(r[u"requests"_s].toInt(), requests.size());
    // Together with the check above this leaves no request unassigned: each belongs either to the
    // search or to a plan.
    EXPECT_EQ(key[u"searchRequests"_s].toInt() + planRequests, requests.size());
    int searches = 0;
    // Told apart by path, independently of how the run itself counted them.
    for (const testsupport::PortalRequest& request : requests)
        searches += request.target.startsWith(u"/epz/orderplan/search/"_s) ? 1 : 0;
    EXPECT_EQ(key[u"searchRequests"_s].toInt(), searches);
    // Nothing fails in this harvest, so every search request must have brought a page; with
    // retries the two numbers could differ.
    EXPECT_EQ(key[u"pagesLoaded"_s].toInt(), searches);
    EXPECT_EQ(key[u"entryBlocks"_s].toInt(), 4);
    EXPECT_EQ(r[u"failedRequests"_s].toInt(), 0);
    EXPECT_EQ(r[u"retries"_s].toInt(), 0);
}

// One row of the fault table: the faults to add and what the run must then say. dataMissing is
// apart from the warnings because a run can warn of something suspicious without having lost
// values.
struct FaultCase {
    const char* name;
    std::vector<Fault> faults;
    // Warnings expected, by kind, and how many.
    std::map<QString, int> warnings;
    bool dataMissing;
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in
// testing::Test a second time.
class SelfCheckFaultTest : public SelfCheckRunTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(SelfCheckFaultTest, WarnsInTheLogAndTheReport)
{
    // The portal is already up since SetUp, but no request has been made, so the faults apply from
    // the first one.
    for (const Fault& fault : GetParam().faults)
        portal->addFault(fault.kind, fault.params);
    const RunOutcome out = runToEnd();
    // Warnings do not change how a run ends: even the case with missing data counts as completed.
    ASSERT_EQ(out.end, harvest::TScraper::End::Completed);
    EXPECT_TRUE(out.log.contains(u"Сбор данных завершен"_s));

    const QJsonObject r = report();
    std::map<QString, int> kinds;
    QStringList messages;
    // Warnings sit at two levels, on the key phrase and on its plans. They are collected in that
    // order, the phrase's before its plans', because the messages are compared below with the log
    // line by line.
    for (const QJsonValue& key : r[u"keyPhrases"_s].toArray()) {
        for (const QJsonValue& w : key[u"warnings"_s].toArray()) {
            ++kinds[w[u"kind"_s].toString()];
            messages.append(w[u"message"_s].toString());
        }
        for (const QJsonValue& plan : key[u"plans"_s].toArray()) {
            for (const QJsonValue& w : plan[u"warnings"_s].toArray()) {
                ++kinds[w[u"kind"_s].toString()];
                messages.append(w[u"message"_s].toString());
            }
        }
    }
    // Compares whole maps, so a kind that was not expected fails the case just as a wrong count
    // does.
    EXPECT_EQ(kinds, GetParam().warnings);
    // The log's warning lines are the report's.
    EXPECT_EQ(warningsOf(out), messages);
    EXPECT_EQ(check.warnings, messages.size());
    EXPECT_EQ(check.dataMissing, GetParam().dataMissing);
    EXPECT_EQ(r[u"dataMissing"_s].toBool(), GetParam().dataMissing);
    // The closing line has two wordings, chosen by whether data is missing; the number of warnings
    // ends both.
    const QString verdict = GetParam().dataMissing ? u"Проверка сбора: данные собраны не полностью, предупреждений: "_s
                                                   : u"Проверка сбора: предупреждений: "_s;
    EXPECT_TRUE(out.log.contains(verdict + QString::number(messages.size())));
}

const QString kCard = u"/epz/organization/view/card.html"_s;

// The search finds four plans, so a fault that touches each of them gives 4 warnings, and one that
// touches only the search or the first plan gives 1. Print forms need two faults, as the two kinds
// of plan have different paths for them. The case names become test names and must be unique, of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, SelfCheckFaultTest,
    testing::Values(
        // Every plan's card lacks its labels: INN, contact and e-mail (and a
        // plan-schedule's phone) are empty in every line of all four plans.
        FaultCase{"NoMarkersOnCards", {{u"no-markers"_s, u"path="_s + kCard}}, {{u"empty-columns"_s, 4}}, false},
        FaultCase{"NoMarkersOnPrintForms",
                  {{u"no-markers"_s, u"path=/epz/orderplan/purchase-plan/printForm/"_s},
                   {u"no-markers"_s, u"path=/epz/orderplan/os/printForm/"_s}},
                  {{u"no-positions-table"_s, 4}},
                  false},
        // The first result page hides one of its four entries.
        FaultCase{"EntryHiddenFromTheSearch",
                  {{u"hide-entry"_s, u"path=/epz/orderplan/search/"_s}},
                  {{u"search-shortfall"_s, 1}},
                  false},
        // The first plan's card fails eleven times: its customer values are lost.
        FaultCase{"CardFailsElevenTimes",
                  {{u"fail"_s, u"path="_s + kCard + u"&count=11&status=503"_s}},
                  {{u"requests-failed"_s, 1}},
                  true}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(SelfCheckRunTest, EmptyCardColumnsAreNamedForEachPlan)
{
    portal->addFault(u"no-markers"_s, u"path="_s + kCard);
    const RunOutcome out = runToEnd();
    const QList<QJsonObject> plans = plansOf(report());
    ASSERT_EQ(plans.size(), 4);
    for (const QJsonObject& plan : plans) {
        // The two kinds of plan differ in column 21, the phone, which is reported as empty for a
        // plan-schedule only.
        const bool schedule = plan[u"kind"_s].toString() == u"44-ФЗ"_s;
        const QJsonArray warnings = plan[u"warnings"_s].toArray();
        // One warning covers the empty columns of a plan together, which is why the fault table
        // expects 4 and not 14.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.at(0)[u"columns"_s].toArray(),
                  schedule ? (QJsonArray{19, 20, 21, 22}) : (QJsonArray{19, 20, 22}));
        const QString message = warnings.at(0)[u"message"_s].toString();
        // The e-mail is looked for apart from the first two names, so the same checks hold whether
        // or not the phone is named too.
        EXPECT_TRUE(message.contains(u"\"ИНН заказчика\", \"Контактное лицо\""_s)) << message.toStdString();
        EXPECT_TRUE(message.contains(u"\"E-mail\""_s)) << message.toStdString();
        EXPECT_TRUE(message.contains(plan[u"number"_s].toString())) << message.toStdString();
        EXPECT_TRUE(message.endsWith(u"возможно, страницы портала изменились"_s)) << message.toStdString();
    }
}

TEST_F(SelfCheckRunTest, CardFailingElevenTimesNamesThePlanAndItsMissingValues)
{
    // Eleven is exactly the number of attempts: with 10 failures the last attempt would still load
    // the card, and failures beyond 11 would be left for later requests.
    portal->addFault(u"fail"_s, u"path="_s + kCard + u"&count=11&status=503"_s);
    const RunOutcome out = runToEnd();
    const QList<QJsonObject> plans = plansOf(report());
    ASSERT_EQ(plans.size(), 4);
    // The first plan walked is the one whose card failed.
    const QJsonObject first = plans.first();
    EXPECT_EQ(first[u"lostGroups"_s].toArray(), QJsonArray{u"customer"_s});
    EXPECT_EQ(first[u"failedAttempts"_s].toInt(), 11);
    const QStringList warnings = warningsOf(out);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(u"Предупреждение: план "_s + first[u"number"_s].toString() +
                                            u": не загрузились за 11 попыток: страница и карточка заказчика"_s))
        << warnings.first().toStdString();
    // The card's request failed eleven times: the portal answered each.
    int failed = 0;
    // The added fault is the only source of status 503 here, so the path need not be compared.
    for (const testsupport::PortalRequest& request : portal->requests())
        failed += request.status == 503 ? 1 : 0;
    EXPECT_EQ(failed, 11);
    EXPECT_EQ(report()[u"failedRequests"_s].toInt(), 11);
    // The first attempt is no retry, hence 10 for 11 failed requests.
    EXPECT_EQ(report()[u"retries"_s].toInt(), 10);
    // Failed attempts count as requests on both sides.
    EXPECT_EQ(report()[u"requests"_s].toInt(), portal->requests().size());
}

}  // namespace
