#include "FixtureLines.h"

#include "harvest/extraction/PurchasePlan.h"
#include "harvest/seam/RunEvents.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString kLink = u"https://portal.test/epz/orderplan/purchase-plan/card/info.html?guid=ABC-1&regNumber=2210001"_s;
const QString kPrintForm = u"https://portal.test/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=ABC-1"_s;
const QString kCustomer = u"https://portal.test/epz/organization/view/info.html?organizationCode=100"_s;
const QString kCard = u"https://portal.test/epz/organization/view/card.html?organizationCode=100"_s;
const QString kKeyPhrase = u" 7701234567 \"ГБУ\" "_s;

const QStringList kLines = PurchaseFixtureLines(u" 7701234567 'ГБУ'"_s, kLink);
const QString& kLine1 = kLines[0];
const QString& kLine2 = kLines[1];
const QString& kLine3 = kLines[2];
const QString& kLine4 = kLines[3];
const QString& kLine5 = kLines[4];

class PurchasePlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + u"/"_s;
        m_run = std::make_unique<testsupport::FakeRun>(m_folder);
        ServeFixture(*m_run, kLink, u"purchase/plan.html"_s);
        ServeFixture(*m_run, kPrintForm, u"purchase/printform.html"_s);
        ServeFixture(*m_run, kCustomer, u"customer.html"_s);
        ServeFixture(*m_run, kCard, u"card.html"_s);
    }

    testsupport::FakeRun& run() { return *m_run; }

    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<testsupport::FakeRun> m_run;
};

TEST_F(PurchasePlanTest, WritesEveryPositionWithItsColumns)
{
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().tableBytes(), TableFileWith({kLine1, kLine2, kLine3, kLine4, kLine5}));
    EXPECT_TRUE(run().positionsWritten());
    EXPECT_EQ(run().progressSteps(), 1);
    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink, u"paced "_s + kPrintForm, u"paced "_s + kCustomer,
                                             u"plain "_s + kCard}));
    EXPECT_EQ(run().log(),
              QStringList({u"Загружаем "_s + kLink, u"Загружаем "_s + kPrintForm, u"Загружаем "_s + kCustomer}));
}

TEST_F(PurchasePlanTest, SavesThePrintFormAsReceivedUnderTheRegistryNumber)
{
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);

    QFile copy(m_folder + u"2210001.html"_s);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), FixtureBytes(u"purchase/printform.html"_s));
}

// A copy that the disk does not take (a file size limit, as a full disk) is
// said in the log with the system's reason; it is no request, so the print
// form is not asked for again, and the positions the portal sent are written.
TEST_F(PurchasePlanTest, CopyTheDiskDoesNotTakeIsLoggedAndThePositionsAreKept)
{
    // The print form, made bigger than the limit; the table stays far below it.
    constexpr qint64 kLimit = 48 * 1024;
    const QByteArray printForm = FixtureBytes(u"purchase/printform.html"_s) + "<!--" + QByteArray(kLimit, 'p') + "-->";
    run().serve(kPrintForm, printForm);
    {
        const testsupport::FileSizeLimit limit(kLimit);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);
    }

    EXPECT_EQ(run().tableBytes(), TableFileWith({kLine1, kLine2, kLine3, kLine4, kLine5}));
    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink, u"paced "_s + kPrintForm, u"paced "_s + kCustomer,
                                             u"plain "_s + kCard}));
    EXPECT_EQ(run().log(), QStringList({u"Загружаем "_s + kLink, u"Загружаем "_s + kPrintForm,
                                        u"Не удалось сохранить печатную форму в файл "_s + m_folder +
                                            u"2210001.html: "_s + QString::fromLocal8Bit(std::strerror(EFBIG)),
                                        u"Загружаем "_s + kCustomer}));
    // Neither the copy nor a part of it is left.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"data1.csv"_s});
}

// Cells of the print form that hold double quotes, one of them the field
// separator itself: each quote is written as an apostrophe, so the line keeps
// its 24 fields and every column its place.
TEST_F(PurchasePlanTest, QuotesInCellsCannotShiftTheColumns)
{
    QByteArray printForm = FixtureBytes(u"purchase/printform.html"_s);
    printForm.replace(u"<td>62.01.11.000</td>"_s.toUtf8(), u"<td>\";\"62.01.11.000</td>"_s.toUtf8());
    printForm.replace(u"<td>62.01 </td>"_s.toUtf8(), u"<td>\"62.01 </td>"_s.toUtf8());
    printForm.replace(u"1 234 567.89 Российский рубль"_s.toUtf8(), u"1 234 567.89\" Российский рубль"_s.toUtf8());
    run().serve(kPrintForm, printForm);

    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);

    QString line1 = kLine1;
    line1.replace(u"\"62.01.11.000\";"_s, u"\"';'62.01.11.000\";"_s);
    line1.replace(u"\" 62.01 \";"_s, u"\" '62.01 \";"_s);
    line1.replace(u"\"1234567,89\";"_s, u"\"1234567,89'\";"_s);
    ASSERT_NE(line1, kLine1);
    EXPECT_EQ(line1.count(u"\";"_s), 23);
    EXPECT_EQ(run().tableBytes(), TableFileWith({line1, kLine2, kLine3, kLine4, kLine5}));
}

// The subject filter reads the raw subject cell; each trimmed word is looked
// for with letter case counting, and an empty word matches nothing.
struct FilterCase {
    const char* name;
    QStringList words;
    QList<int> written;    // positions written, by index into the lines 1 to 5
    QStringList filtered;  // raw subjects logged as filtered
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kSubject1 = u"Поставка&nbsp;&nbsp;программного  обеспечения"_s;
const QString kSubject2 = u"Ремонт <b>кровли</b> здания"_s;
const QString kSubject3 = u"поставка бумаги \"Снегурочка\""_s;
const QString kSubject4 = u"Услуги связи\r\n  (интернет)"_s;
const QString kSubject5 = u"Услуги &laquo;медицинские&raquo;"_s;

class PurchasePlanFilterTest : public PurchasePlanTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(PurchasePlanFilterTest, WritesMatchingPositionsAndLogsTheOthers)
{
    run().controls().filterKeys2 = true;
    run().controls().subjectLines = GetParam().words;
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);

    const QStringList all = {kLine1, kLine2, kLine3, kLine4, kLine5};
    QStringList lines;
    for (int index : GetParam().written)
        lines.append(all.at(index - 1));
    EXPECT_EQ(run().tableBytes(), TableFileWith(lines));
    EXPECT_EQ(run().positionsWritten(), !lines.isEmpty());

    QStringList filteredLog;
    for (const QString& subject : GetParam().filtered)
        filteredLog.append(u"Позиция с предметом договора <"_s + subject + u"> отфильтрована"_s);
    EXPECT_EQ(run().log().mid(3), filteredLog);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PurchasePlanFilterTest,
    testing::Values(
        FilterCase{"LowerCaseWordMissesCapitalisedSubject",
                   {u"поставка"_s},
                   {3},
                   {kSubject1, kSubject2, kSubject4, kSubject5}},
        FilterCase{"AnyOfSeveralTrimmedWords", {u"  обеспечения\t"_s, u"Услуги"_s}, {1, 4, 5}, {kSubject2, kSubject3}},
        FilterCase{
            "BlankLinesMatchNothing", {u""_s, u"   "_s}, {}, {kSubject1, kSubject2, kSubject3, kSubject4, kSubject5}},
        FilterCase{"NoWordsFilterEverything", {}, {}, {kSubject1, kSubject2, kSubject3, kSubject4, kSubject5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchasePlanTest, FilterOffWritesEveryPositionWhateverTheWords)
{
    run().controls().filterKeys2 = false;
    run().controls().subjectLines = {u"ничего"_s};
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);
    EXPECT_EQ(run().tableBytes(), TableFileWith({kLine1, kLine2, kLine3, kLine4, kLine5}));
}

// A link whose guid is its last parameter gives an empty guid; without
// "regNumber=" the copy is named ".html".
TEST_F(PurchasePlanTest, LinkWithoutAmpersandOrRegNumberGivesEmptyGuidAndCopyName)
{
    const QString link = u"https://portal.test/epz/orderplan/purchase-plan/card/info.html?guid=XYZ"_s;
    const QString printForm = u"https://portal.test/epz/orderplan/purchase-plan/printForm/viewXml.html?guid="_s;
    ServeFixture(run(), link, u"purchase/plan.html"_s);
    ServeFixture(run(), printForm, u"purchase/printform.html"_s);
    harvest::ExtractPurchasePlan(run(), link, u"k"_s);

    EXPECT_EQ(run().requests().value(1), u"paced "_s + printForm);
    EXPECT_TRUE(QFile::exists(m_folder + u".html"_s));
    EXPECT_EQ(run().tableBytes().count("\r\n"), 1 + 5);
}

// The small-business table is raw page markup: a last "<tr>" without "</tr>"
// is read up to the end of the table, so position 5А is still listed.
TEST_F(PurchasePlanTest, UnclosedLastSmallBusinessRowIsReadToTheTableEnd)
{
    QByteArray page = FixtureBytes(u"purchase/printform.html"_s);
    const QByteArray lastRow = u"<td>86.10.15.000</td></tr>\n</table>\n</body>"_s.toUtf8();
    ASSERT_EQ(page.count(lastRow), 1);
    page.replace(lastRow, u"<td>86.10.15.000</td>\n</table>\n</body>"_s.toUtf8());
    run().serve(kPrintForm, page);
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);
    EXPECT_EQ(run().tableBytes(), TableFileWith({kLine1, kLine2, kLine3, kLine4, kLine5}));
}

// A print form without "</table><br><br>" has no positions table.
TEST_F(PurchasePlanTest, PrintFormWithoutPositionsTableWritesNoLine)
{
    run().serve(kPrintForm, "<html><table><tr><td>1</td><td>2</td><td>3.1</td></tr></table><br></html>");
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);
    EXPECT_EQ(run().tableBytes(), TableFileWith({}));
    EXPECT_FALSE(run().positionsWritten());
}

// Stop at the end of the print form's wait: the plan page was fetched, no
// print form was requested or saved, no line written.
TEST_F(PurchasePlanTest, StopDuringPrintFormWritesNothingAndSavesNoCopy)
{
    run().stopAtPacedRequest(2);
    EXPECT_THROW(harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase), harvest::RunStopped);

    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink}));
    EXPECT_EQ(run().tableBytes(), TableFileWith({}));
    EXPECT_FALSE(run().positionsWritten());
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList({u"data1.csv"_s}));
}

// A stop seen when the customer page returns ends the plan before its card.
TEST_F(PurchasePlanTest, StopOnCustomerPageWritesNothing)
{
    run().stopAtPacedRequest(3, testsupport::FakeRun::StopPoint::OnReturn);
    EXPECT_THROW(harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase), harvest::RunStopped);
    EXPECT_EQ(run().requests().size(), 3);
    EXPECT_EQ(run().tableBytes(), TableFileWith({}));
}

// Without a customer link nothing is requested for the customer: one log line,
// and the positions are written with empty card columns.
TEST_F(PurchasePlanTest, PlanPageWithoutCustomerLinkKeepsThePlansLines)
{
    QByteArray page = FixtureBytes(u"purchase/plan.html"_s);
    page.replace(" href=\"/epz/organization/view/info.html?organizationCode=100\"", "");
    run().serve(kLink, page);
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().requests(), QStringList({u"paced "_s + kLink, u"paced "_s + kPrintForm}));
    EXPECT_EQ(run().log().value(2),
              u"На странице плана "_s + kLink + u" не найдена ссылка на заказчика: данные заказчика не загружаются"_s);
    EXPECT_EQ(run().log().size(), 3);
    QStringList lines;
    for (const QString& line : kLines)
        lines.append(WithoutCardColumns(line));
    EXPECT_EQ(run().tableBytes(), TableFileWith(lines));
}

// A plan page that failed all its attempts is empty: the print form is still
// read, and the lines carry empty plan and customer values.
TEST_F(PurchasePlanTest, PlanPageFailingElevenTimesLeavesItsValuesEmpty)
{
    run().failTimes(kLink, 11);
    harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);

    EXPECT_EQ(run().requests().count(u"paced "_s + kLink), 11);
    EXPECT_EQ(run().requests().mid(11), QStringList({u"paced "_s + kPrintForm}));
    const QByteArray table = run().tableBytes();
    EXPECT_EQ(table.count("\r\n"), 1 + 5);
    EXPECT_TRUE(table.contains(u"\" 7701234567 'ГБУ'\";\"\";\"2210001\";\"1\";"_s.toUtf8()));
    EXPECT_TRUE(table.contains(u"\"Запрос котировок\";\"Нет\";\"\";\"\";\"\";\"\";\"\";\"223-ФЗ\";"_s.toUtf8()));
}

// ---- What the run counts of a plan ------------------------------------------

class PurchasePlanCountsTest : public PurchasePlanTest {
protected:
    const harvest::PlanCounts& extract()
    {
        run().counters().beginKeyPhrase(0, kKeyPhrase);
        run().counters().endSearch();
        run().counters().beginPlan(harvest::PlanKind::PurchasePlan, kLink);
        harvest::ExtractPurchasePlan(run(), kLink, kKeyPhrase);
        run().counters().endPlan();
        return run().counters().keyPhrases().front().plans.front();
    }
};

TEST_F(PurchasePlanCountsTest, CountsTheTableItsRowsAndItsLines)
{
    const harvest::PlanCounts& plan = extract();
    EXPECT_EQ(plan.number, u"2210001"_s);
    EXPECT_EQ(plan.printForm, harvest::PlanCounts::PrintForm::Loaded);
    EXPECT_TRUE(plan.lostGroups.empty());
    // The heading row, the section row, five positions and the total row.
    EXPECT_TRUE(plan.positionsTable);
    EXPECT_FALSE(plan.tooBigToNormalise);
    EXPECT_EQ(plan.tableRows, 8);
    EXPECT_EQ(plan.headingRows, 3);
    EXPECT_EQ(plan.lines, 5);
    EXPECT_EQ(plan.filteredOut, 0);
    // Columns 7 and 21 are never filled for a purchase plan; position 4 has no price.
    std::array<int, output::kColumnCount> empty{};
    empty[6] = 5;
    empty[10] = 1;
    empty[20] = 5;
    EXPECT_EQ(plan.emptyColumns, empty);
}

TEST_F(PurchasePlanCountsTest, CountsPositionsLeftOutByTheFilter)
{
    run().controls().filterKeys2 = true;
    run().controls().subjectLines = {u"Услуги"_s};
    const harvest::PlanCounts& plan = extract();
    EXPECT_EQ(plan.filteredOut, 3);
    EXPECT_EQ(plan.lines, 2);
}

TEST_F(PurchasePlanCountsTest, ATableBeyondTheNormalisersLimitsIsCountedAsTooBig)
{
    // 4002 rows of a table 1000 columns wide: more places than the normaliser
    // fills. The rows are read as they stand; none holds a classification code.
    QByteArray form =
        "<html><body><table><tr><td>x</td></tr></table><br><br><table>\r\n"
        "<tr><td colspan=\"1000\">Раздел</td></tr>\r\n";
    for (int i = 0; i < 4001; ++i)
        form += "<tr><td>a</td><td>b</td><td>c</td></tr>\r\n";
    form += "</table></body></html>";
    run().serve(kPrintForm, form);
    const harvest::PlanCounts& plan = extract();
    EXPECT_TRUE(plan.tooBigToNormalise);
    EXPECT_EQ(plan.tableRows, 4002);
    EXPECT_EQ(plan.headingRows, 4002);
    EXPECT_EQ(plan.lines, 0);
}

TEST_F(PurchasePlanCountsTest, ACardFailingElevenTimesIsALostGroup)
{
    run().failTimes(kCustomer, 11);
    const harvest::PlanCounts& plan = extract();
    EXPECT_EQ(plan.lostGroups, std::vector<harvest::PlanGroup>{harvest::PlanGroup::Customer});
    EXPECT_EQ(plan.failedAttempts, 11);
    EXPECT_EQ(plan.lines, 5);
    EXPECT_EQ(plan.emptyColumns[18], 5);
}

}  // namespace
