#include "harvest/record/RunReportFile.h"
#include "harvest/record/RunReview.h"
#include "harvest/seam/RetryLoop.h"

#include "tests/support/QStringPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using harvest::PlanGroup;
using harvest::PlanKind;
using harvest::RunCounters;
using Kind = harvest::RunWarning::Kind;

// A line with every column filled but those given.
std::array<QString, output::kColumnCount> lineWithout(std::initializer_list<int> emptyColumns)
{
    std::array<QString, output::kColumnCount> values;
    values.fill(u"x"_s);
    for (const int column : emptyColumns)
        values[static_cast<size_t>(column - 1)].clear();
    return values;
}

// One key phrase whose search listed its reported entries, with one plan
// built by plan (after its print form was loaded), finished.
RunCounters onePlan(PlanKind kind, const std::function<void(RunCounters&)>& plan)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"7530000048"_s);
    c.resultPageLoaded();
    c.searchReported(u"1"_s);
    c.entriesListed(1, 1, 0);
    c.endSearch();
    c.beginPlan(kind, u"https://portal.test/plan?plan-number=P1"_s);
    c.planNumber(u"P1"_s);
    plan(c);
    c.endPlan();
    c.endKeyPhrase();
    return c;
}

void writesTwoFullLines(RunCounters& c)
{
    c.printFormLoaded();
    c.positionsTableRead(3, false);
    c.rowPassedOver(harvest::PassedOver::Heading);
    c.lineWritten(lineWithout({}));
    c.lineWritten(lineWithout({7, 21}));  // columns a purchase plan never fills
}

struct ReviewCase {
    const char* name;
    PlanKind kind;
    std::function<void(RunCounters&)> plan;
    std::vector<Kind> warnings;
    bool dataMissing;
    QList<int> columns;  // of the first warning
};

class RunReviewTest : public testing::TestWithParam<ReviewCase> {};

TEST_P(RunReviewTest, WarnsOfWhatThePlanLacks)
{
    const ReviewCase& c = GetParam();
    const harvest::RunReview review = harvest::reviewRun(onePlan(c.kind, c.plan));
    std::vector<Kind> kinds;
    for (const harvest::RunWarning& w : review.warnings) {
        kinds.push_back(w.kind);
        EXPECT_TRUE(w.message.startsWith(u"Предупреждение: план P1: "_s)) << w.message.toStdString();
        EXPECT_EQ(w.keyPhrase, 0);
        EXPECT_EQ(w.plan, 0);
    }
    EXPECT_EQ(kinds, c.warnings);
    EXPECT_EQ(review.dataMissing(), c.dataMissing);
    if (!review.warnings.empty()) {
        EXPECT_EQ(review.warnings.front().columns, c.columns);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunReviewTest,
    testing::Values(ReviewCase{"CleanPurchasePlan", PlanKind::PurchasePlan, writesTwoFullLines, {}, false, {}},
                    // INN, contact and e-mail empty in every line: the card's labels changed.
                    ReviewCase{"CardValuesEmptyEverywhere",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(2, false);
                                   c.lineWritten(lineWithout({7, 19, 20, 21, 22}));
                                   c.lineWritten(lineWithout({7, 19, 20, 21, 22}));
                               },
                               {Kind::EmptyColumns},
                               false,
                               {19, 20, 22}},
                    // A plan-schedule's pages fill the phone too.
                    ReviewCase{"PlanScheduleWithoutPhone",
                               PlanKind::PlanSchedule,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(1, false);
                                   c.lineWritten(lineWithout({8, 9, 10, 21}));
                               },
                               {Kind::EmptyColumns},
                               false,
                               {21}},
                    // Empty in one line but not in all: no warning.
                    ReviewCase{"EmptyInSomeLinesOnly",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(2, false);
                                   c.lineWritten(lineWithout({7, 19, 21}));
                                   c.lineWritten(lineWithout({7, 21}));
                               },
                               {},
                               false,
                               {}},
                    ReviewCase{"PrintFormWithoutTable",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(0, false);
                               },
                               {Kind::NoPositionsTable},
                               false,
                               {}},
                    ReviewCase{"NoPrintFormLink",
                               PlanKind::PlanSchedule,
                               [](RunCounters& c) { c.positionsTableRead(0, false); },
                               {Kind::NoPositionsTable},
                               false,
                               {}},
                    ReviewCase{"RowsButNoLine",
                               PlanKind::PlanSchedule,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(4, false);
                                   for (int i = 0; i < 4; ++i)
                                       c.rowPassedOver(harvest::PassedOver::Heading);
                               },
                               {Kind::NoLines},
                               false,
                               {}},
                    // Every position filtered out: legitimately no line.
                    ReviewCase{"AllFilteredOut",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(2, false);
                                   c.positionFiltered();
                               },
                               {},
                               false,
                               {}},
                    ReviewCase{"TableTooBig",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(3, true);
                                   c.lineWritten(lineWithout({7, 21}));
                               },
                               {Kind::TableTooBig},
                               false,
                               {}},
                    // The card failed for good: its values are missing, which the loss
                    // warning says; no empty-column warning repeats it.
                    ReviewCase{"CardLost",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.printFormLoaded();
                                   c.positionsTableRead(1, false);
                                   c.groupLost(PlanGroup::Customer, harvest::kBlockAttempts);
                                   c.lineWritten(lineWithout({7, 19, 20, 21, 22}));
                               },
                               {Kind::RequestsFailed},
                               true,
                               {19, 20, 22}},
                    // The print form failed for good: no table warning on top of the loss.
                    ReviewCase{"PrintFormLost",
                               PlanKind::PurchasePlan,
                               [](RunCounters& c) {
                                   c.groupLost(PlanGroup::PrintForm, harvest::kBlockAttempts);
                                   c.positionsTableRead(0, false);
                               },
                               {Kind::RequestsFailed},
                               true,
                               {}},
                    // A plan-schedule's plan page names its print form: both are lost.
                    ReviewCase{"PlanSchedulePageLost",
                               PlanKind::PlanSchedule,
                               [](RunCounters& c) {
                                   c.groupLost(PlanGroup::PlanPage, harvest::kBlockAttempts);
                                   c.positionsTableRead(0, false);
                               },
                               {Kind::RequestsFailed},
                               true,
                               {2, 15, 18, 19, 20, 21, 22}}),
    [](const testing::TestParamInfo<ReviewCase>& info) { return std::string(info.param.name); });

TEST(RunReview, AnInterruptedPlanIsNotJudged)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"k"_s);
    c.endSearch();
    c.beginPlan(PlanKind::PurchasePlan, u"L"_s);
    c.positionsTableRead(0, false);
    EXPECT_TRUE(harvest::reviewRun(c).warnings.empty());
}

struct SearchCase {
    const char* name;
    QString reported;
    int blocks;
    QStringList lostPages;
    bool searchFinished;
    std::vector<Kind> warnings;
};

class SearchReviewTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchReviewTest, ComparesTheEntriesListedWithTheCount)
{
    const SearchCase& s = GetParam();
    RunCounters c;
    c.beginKeyPhrase(0, u"k"_s);
    c.searchReported(s.reported);
    c.entriesListed(s.blocks, s.blocks, 0);
    for (const QString& page : s.lostPages)
        c.searchPageLost(page);
    if (s.searchFinished)
        c.endSearch();
    std::vector<Kind> kinds;
    for (const harvest::RunWarning& w : harvest::reviewRun(c).warnings) {
        kinds.push_back(w.kind);
        EXPECT_EQ(w.plan, -1);
    }
    EXPECT_EQ(kinds, s.warnings);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchReviewTest,
                         testing::Values(SearchCase{"AllListed", u"5"_s, 5, {}, true, {}},
                                         SearchCase{
                                             "FewerListed", u"1\u00A0000"_s, 500, {}, true, {Kind::SearchShortfall}},
                                         SearchCase{"CountNotANumber", u"много"_s, 1, {}, true, {}},
                                         SearchCase{"FirstPageLost", u""_s, 0, {u"1"_s}, true, {Kind::SearchLost}},
                                         // A lost later page explains the shortfall: one warning, data missing.
                                         SearchCase{"LaterPageLost", u"7"_s, 2, {u"2"_s}, true, {Kind::SearchLost}},
                                         SearchCase{"SearchCutShort", u"7"_s, 2, {}, false, {}}),
                         [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(RunReview, SummaryLinesPerKeyPhraseThenWarningsThenVerdict)
{
    RunCounters c = onePlan(PlanKind::PurchasePlan, [](RunCounters& r) {
        r.printFormLoaded();
        r.positionsTableRead(1, false);
        r.groupLost(PlanGroup::Customer, harvest::kBlockAttempts);
        r.lineWritten(lineWithout({7, 19, 20, 21, 22}));
    });
    const QStringList lines = harvest::summaryLines(c, harvest::reviewRun(c));
    EXPECT_EQ(lines,
              (QStringList{u"Итог по ключевой фразе <7530000048>: поиск сообщил записей: 1, собрано планов: 1, "
                           u"планов со строками: 1, строк позиций: 1"_s,
                           u"Предупреждение: план P1: не загрузились за 11 попыток: страница и карточка заказчика; "
                           u"не хватает значений столбцов \"ИНН заказчика\", \"Контактное лицо\", \"E-mail\""_s,
                           u"Проверка сбора: данные собраны не полностью, предупреждений: 1"_s}));

    RunCounters clean = onePlan(PlanKind::PurchasePlan, writesTwoFullLines);
    EXPECT_EQ(harvest::summaryLines(clean, harvest::reviewRun(clean)).last(), u"Проверка сбора: предупреждений нет"_s);
}

// A block given up after one attempt (a response over the size limit is not
// sent again) is not said to have failed 11 attempts.
TEST(RunReview, LossWarningSaysWhetherTheRequestsWereRepeated)
{
    struct Case {
        const char* name;
        int customerAttempts;
        int printFormAttempts;
        QString expected;
    };
    const Case cases[] = {
        {"BothRepeated", 11, 11, u"не загрузились за 11 попыток: страница и карточка заказчика, печатная форма"_s},
        {"NeitherRepeated", 1, 1,
         u"не загрузились (запрос не повторялся): страница и карточка заказчика, печатная форма"_s},
        {"OneOfEach", 11, 1,
         u"не загрузились за 11 попыток или без повтора запроса: страница и карточка заказчика, печатная форма"_s},
    };
    for (const Case& c : cases) {
        RunCounters counters = onePlan(PlanKind::PurchasePlan, [&](RunCounters& r) {
            r.groupLost(PlanGroup::Customer, c.customerAttempts);
            r.groupLost(PlanGroup::PrintForm, c.printFormAttempts);
            r.positionsTableRead(0, false);
        });
        const QStringList lines = harvest::summaryLines(counters, harvest::reviewRun(counters));
        ASSERT_GE(lines.size(), 2) << c.name;
        EXPECT_TRUE(lines[1].startsWith(u"Предупреждение: план P1: "_s + c.expected + u"; не хватает "_s))
            << c.name << ": " << lines[1].toStdString();
    }
}

TEST(RunReportFile, HoldsInputsEndCountsAndWarnings)
{
    RunCounters c = onePlan(PlanKind::PlanSchedule, [](RunCounters& r) {
        r.requestSent();
        r.printFormLoaded();
        r.positionsTableRead(2, false);
        r.lineWritten(lineWithout({8, 21}));
    });
    harvest::RunReportHeader header;
    header.controls.keyLines = {u"7530000048"_s, u""_s};
    header.controls.yearFrom = 2025;
    header.portal = u"https://portal.test"_s;
    header.tableFileName = u"data5.csv"_s;
    header.end = harvest::RunEnd::Completed;
    header.result = u"ok"_s;
    header.started = QDateTime::currentDateTime();
    header.ended = header.started.addSecs(3);
    const harvest::RunReview review = harvest::reviewRun(c);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(harvest::runReportJson(header, c, review), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root[u"end"_s].toString(), u"completed"_s);
    EXPECT_EQ(root[u"requests"_s].toInt(), 1);
    EXPECT_EQ(root[u"lines"_s].toInt(), 1);
    EXPECT_FALSE(root[u"dataMissing"_s].toBool());
    EXPECT_EQ(root[u"inputs"_s][u"keyPhrases"_s].toArray().size(), 2);
    EXPECT_EQ(root[u"inputs"_s][u"yearFrom"_s].toInt(), 2025);
    EXPECT_EQ(root[u"inputs"_s][u"table"_s].toString(), u"data5.csv"_s);
    EXPECT_TRUE(QDateTime::fromString(root[u"started"_s].toString(), Qt::ISODateWithMs).isValid());
    EXPECT_EQ(QDateTime::fromString(root[u"started"_s].toString(), Qt::ISODateWithMs)
                  .secsTo(QDateTime::fromString(root[u"ended"_s].toString(), Qt::ISODateWithMs)),
              3);
    const QJsonObject key = root[u"keyPhrases"_s].toArray().at(0).toObject();
    EXPECT_EQ(key[u"line"_s].toInt(), 1);
    EXPECT_EQ(key[u"reported"_s].toInt(), 1);
    const QJsonObject plan = key[u"plans"_s].toArray().at(0).toObject();
    EXPECT_EQ(plan[u"kind"_s].toString(), u"44-ФЗ"_s);
    EXPECT_EQ(plan[u"number"_s].toString(), u"P1"_s);
    EXPECT_EQ(plan[u"requests"_s].toInt(), 1);
    EXPECT_EQ(plan[u"emptyColumns"_s].toArray().size(), 24);
    EXPECT_EQ(plan[u"emptyColumns"_s].toArray().at(20).toInt(), 1);
    // The phone is empty in the plan-schedule's only line: one warning, in the
    // plan and in the run's list.
    const QJsonArray warnings = plan[u"warnings"_s].toArray();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0)[u"kind"_s].toString(), u"empty-columns"_s);
    EXPECT_EQ(warnings.at(0)[u"columns"_s].toArray(), QJsonArray{21});
    EXPECT_EQ(root[u"warnings"_s].toArray().size(), 1);
}

}  // namespace

namespace {

// Warnings of the search's pages and of the workbook, worked out from the
// counters by hand: each kind, its message and whether data is missing.
TEST(RunReview, UnrecognisedPagesBoundedPagesAndCutCellsAreWarnings)
{
    struct Case {
        const char* name;
        std::function<void(RunCounters&)> counts;
        Kind kind;
        QString message;
    };
    const QString drift = u"; возможно, страницы портала изменились"_s;
    const Case cases[] = {
        {"UnrecognisedFirstPage", [](RunCounters& c) { c.resultPageUnrecognised(u"1"_s); }, Kind::UnrecognisedPage,
         u"Предупреждение: по ключевой фразе <k> страница результатов поиска 1 не похожа на страницу портала: на ней "
         u"нет ни числа найденных записей, ни слов \"Поиск не дал результатов\"; планы с нее не собраны"_s +
             drift},
        {"BoundByTheCount", [](RunCounters& c) { c.resultPagesBounded(2, 4); }, Kind::PagesBeyondCount,
         u"Предупреждение: по ключевой фразе <k> портал предлагал страницы результатов поиска и после 2-й, но по "
         u"числу найденных записей (4) их не больше 2; дальше страницы не загружались"_s +
             drift},
        {"BoundWithoutCount", [](RunCounters& c) { c.resultPagesBounded(200, std::nullopt); }, Kind::PagesBeyondCount,
         u"Предупреждение: по ключевой фразе <k> портал предлагал страницы результатов поиска и после 200-й, но без "
         u"числа найденных записей загружается не больше 200; дальше страницы не загружались"_s +
             drift},
        {"CellCut",
         [](RunCounters& c) {
             c.workbookCellCut({3, 5, 40000});
         },
         Kind::CellCut,
         u"Предупреждение: строка 3 таблицы, столбец 5 (\"Предмет договора/Объект закупки\"): текст длиннее 32767 "
         u"знаков "
         u"(40000) обрезан в книге Excel до 32767 знаков; в таблице CSV он записан целиком"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunCounters counters;
        counters.beginKeyPhrase(0, u"k"_s);
        c.counts(counters);
        counters.endSearch();
        counters.endKeyPhrase();
        const harvest::RunReview review = harvest::reviewRun(counters);
        ASSERT_EQ(review.warnings.size(), 1U);
        EXPECT_EQ(review.warnings.front().kind, c.kind);
        EXPECT_EQ(review.warnings.front().message, c.message);
        // The run still has every value it was asked for: --strict alone turns these into exit status 4.
        EXPECT_FALSE(review.dataMissing());
        EXPECT_EQ(harvest::summaryLines(counters, review).last(), u"Проверка сбора: предупреждений: 1"_s);
    }
}

// The report tells a search that found nothing from a page that was not the
// portal's, and never holds the portal address's password.
TEST(RunReportFile, TellsAnEmptySearchFromAnUnrecognisedPageAndHidesThePassword)
{
    RunCounters c;
    c.beginKeyPhrase(0, u"empty"_s);
    c.searchFoundNothing();
    c.endSearch();
    c.endKeyPhrase();
    c.beginKeyPhrase(1, u"drift"_s);
    c.resultPageUnrecognised(u"1"_s);
    c.endSearch();
    c.endKeyPhrase();
    harvest::RunReportHeader header;
    header.portal = u"https://user:s3cr3t@portal.test"_s;
    header.tableFileName = u"data5.csv"_s;
    header.end = harvest::RunEnd::Failed;
    header.started = QDateTime::currentDateTime();
    header.ended = header.started;
    const QByteArray json = harvest::runReportJson(header, c, harvest::reviewRun(c));
    EXPECT_FALSE(json.contains("s3cr3t")) << json.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root[u"inputs"_s][u"portal"_s].toString(), u"https://user:***@portal.test"_s);
    const QJsonArray keys = root[u"keyPhrases"_s].toArray();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys.at(0)[u"noResults"_s].toBool());
    EXPECT_EQ(keys.at(0)[u"unrecognisedPages"_s].toArray(), QJsonArray());
    EXPECT_FALSE(keys.at(1)[u"noResults"_s].toBool());
    EXPECT_EQ(keys.at(1)[u"unrecognisedPages"_s].toArray(), QJsonArray{u"1"_s});
    EXPECT_EQ(keys.at(1)[u"warnings"_s].toArray().at(0)[u"kind"_s].toString(), u"not-a-result-page"_s);
}

}  // namespace
