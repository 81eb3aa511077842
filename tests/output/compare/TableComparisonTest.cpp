// The comparison of two positions tables: position identity, pairing in file
// order, the columns compared, and reading the tables.

#include "output/TableComparison.h"

#include "platform/Failure.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using workbook_test::TableLine;

namespace {

// The two plan kinds, as they stand in column 23. The kind is a part of a position's identity, so
// the same plan, position and code under the other kind make a different position.
const QString kPlanSchedule = u"44-ФЗ"_s;
const QString kPurchasePlan = u"223-ФЗ"_s;

// A position line of plan, position and code; other values are fixed, and
// changes replaces the values of some columns (1-based).
QString Position(const QString& plan, const QString& position, const QString& code, const QString& kind = kPlanSchedule,
                 const QMap<int, QString>& changes = {})
{
    // The values stand in the order of the 24 table columns. The plan goes into column 3 and also
    // into the link of column 24, which the tests that leave plans out rely on. Some values are
    // blank or start with a blank, so that trimming is exercised by every line.
    QStringList values = {u" 7530000048"_s,
                          u"2026"_s,
                          plan,
                          position,
                          u"Поставка бумаги"_s,
                          code,
                          u"Бумага для печати"_s,
                          u" "_s,
                          u""_s,
                          u""_s,
                          u"350000,00"_s,
                          u""_s,
                          u"01.01.2026"_s,
                          u""_s,
                          u"Размещен"_s,
                          u""_s,
                          u""_s,
                          u"МКУ 'ОБРАЗЕЦ'"_s,
                          u"7530000048"_s,
                          u"Смирнова Ольга Викторовна"_s,
                          u"+7 (3022) 12-34-56"_s,
                          u"mku@test-customer.example"_s,
                          kind,
                          u"https://portal.example/epz/orderplan/pg2020/general-info.html?plan-number="_s + plan};
    // Runs last, so it can replace any value, those passed as arguments included. Keys must lie
    // between 1 and 24: key 11 replaces values[10], and key 0 would index before the list.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        values[it.key() - 1] = it.value();
    return TableLine(values);
}

// What the sink heard, one text a line: "добавлена", "удалена" or
// "изменена", the plan, the position and the code, and the changed columns.
QString Heard(output::LineChange change, const QString& line, const QList<int>& columns)
{
    static const QMap<output::LineChange, QString> kWords = {{output::LineChange::Added, u"добавлена"_s},
                                                             {output::LineChange::Removed, u"удалена"_s},
                                                             {output::LineChange::Changed, u"изменена"_s}};
    // Position and code are trimmed here because some cases put blanks around them; the expected
    // texts are written without.
    const output::TableLineFields fields = output::splitTableLine(line);
    QStringList parts = {kWords.value(change), fields[2].toString(), fields[3].trimmed().toString(),
                         fields[5].trimmed().toString()};
    // Added and removed lines come with no columns, so their text ends with the code. A change in
    // columns 18, 20 and 22 ends with "18 20 22".
    for (const int column : columns)
        parts.append(QString::number(column));
    return parts.join(u' ');
}

// One comparison: the data lines of both tables without the header, the counts and the texts that
// Heard must make of the reported lines, in the order of the reports. Unchanged lines are counted
// but not reported, so heard is shorter than the sum of the counts when there are some.
struct ComparisonCase {
    const char* name;
    QStringList oldLines;
    QStringList newLines;
    output::ComparisonCounts counts;  // added, removed, changed, unchanged
    QStringList heard;
};

// GoogleTest finds this overload by the type of its argument, so it has to stay in the namespace
// of ComparisonCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ComparisonCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kPlan = u"202699990000021001"_s;
const QString kOtherPlan = u"202699990000022001"_s;

std::vector<ComparisonCase> Cases()
{
    // The two position numbers have the same length and differ in a single digit, so an identity
    // that used only a part of the number could mix them up.
    const QString pos1 = u"26399000000219900010010010000000244"_s;
    const QString pos2 = u"26399000000219900010010020000000244"_s;
    // Lines of one identity are paired first with first, second with second. Old prices 100 and
    // 200 against new 100, 250 and 300 give one unchanged, one changed and one added; the same two
    // prices in swapped order give two changes, as no better match is looked for. Added and
    // changed lines are reported in the order of the new table, and the removed ones follow in the
    // order of the old table, which is why position 2 of the vanished plan comes before position
    // 1.
    return {
        {"SameLinesAreUnchanged",
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kPlan, pos2, u"17.12.14.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kPlan, pos2, u"17.12.14.110"_s)},
         {0, 0, 0, 2},
         {}},
        {"ANewPositionIsAdded",
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kPlan, pos2, u"17.12.14.110"_s)},
         {1, 0, 0, 1},
         {u"добавлена 202699990000021001 26399000000219900010010020000000244 17.12.14.110"_s}},
        {"AGonePositionIsRemoved",
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kPlan, pos2, u"17.12.14.110"_s)},
         {Position(kPlan, pos2, u"17.12.14.110"_s)},
         {0, 1, 0, 1},
         {u"удалена 202699990000021001 26399000000219900010010010000000244 26.20.11.110"_s}},
        {"AChangedPriceIsNamed",
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"360000,00"_s}})},
         {0, 0, 1, 0},
         {u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 11"_s}},
        {"AChangedDateIsNamed",
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{13, u"01.01.2027"_s}})},
         {0, 0, 1, 0},
         {u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 13"_s}},
        {"AChangedCustomerNamesEveryColumnThatChanged",
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule,
                   {{18, u"МКУ 'НОВОЕ'"_s}, {20, u"Петров Пётр Петрович"_s}, {22, u"new@test-customer.example"_s}})},
         {0, 0, 1, 0},
         {u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 18 20 22"_s}},
        {"AMultiCodePositionWhoseCodeChanged",
         {Position(kPlan, pos2, u"26.20.15.000"_s), Position(kPlan, pos2, u"26.20.16.120"_s),
          Position(kPlan, pos2, u"26.20.18.000"_s)},
         {Position(kPlan, pos2, u"26.20.15.000"_s), Position(kPlan, pos2, u"26.20.16.190"_s),
          Position(kPlan, pos2, u"26.20.18.000"_s)},
         {1, 1, 0, 2},
         {u"добавлена 202699990000021001 26399000000219900010010020000000244 26.20.16.190"_s,
          u"удалена 202699990000021001 26399000000219900010010020000000244 26.20.16.120"_s}},
        {"DuplicateIdentitiesArePairedInFileOrder",
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"100,00"_s}}),
          Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"200,00"_s}})},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"100,00"_s}}),
          Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"250,00"_s}}),
          Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"300,00"_s}})},
         {1, 0, 1, 1},
         {u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 11"_s,
          u"добавлена 202699990000021001 26399000000219900010010010000000244 26.20.11.110"_s}},
        {"DuplicateIdentitiesInAnotherOrderAreChanged",
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"100,00"_s}}),
          Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"200,00"_s}})},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"200,00"_s}}),
          Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"100,00"_s}})},
         {0, 0, 2, 0},
         {u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 11"_s,
          u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 11"_s}},
        {"APlanThatDisappearedIsRemovedInTheOldOrder",
         {Position(kOtherPlan, u"2"_s, u"10.51.11.111"_s), Position(kPlan, pos1, u"26.20.11.110"_s),
          Position(kOtherPlan, u"1"_s, u"10.71.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {0, 2, 0, 1},
         {u"удалена 202699990000022001 2 10.51.11.111"_s, u"удалена 202699990000022001 1 10.71.11.110"_s}},
        {"TheKeyPhraseIsNotCompared",
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{1, u" 7530000048"_s}})},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{1, u" тестовое управление"_s}})},
         {0, 0, 0, 1},
         {}},
        {"BlanksAroundValuesAreNotChanges",
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {Position(kPlan, u" "_s + pos1, u"26.20.11.110 "_s, kPlanSchedule, {{5, u" Поставка бумаги"_s}})},
         {0, 0, 0, 1},
         {}},
        {"TheSameNumberUnderTheOtherPlanKindIsAnotherPosition",
         {Position(kPlan, u"1"_s, u"26.20.11.110"_s, kPlanSchedule)},
         {Position(kPlan, u"1"_s, u"26.20.11.110"_s, kPurchasePlan)},
         {1, 1, 0, 0},
         {u"добавлена 202699990000021001 1 26.20.11.110"_s, u"удалена 202699990000021001 1 26.20.11.110"_s}},
        {"BothTablesEmpty", {}, {}, {0, 0, 0, 0}, {}},
        {"EveryLineOfAnEmptyNewTableIsRemoved",
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kPlan, pos2, u"17.12.14.110"_s)},
         {},
         {0, 2, 0, 0},
         {u"удалена 202699990000021001 26399000000219900010010010000000244 26.20.11.110"_s,
          u"удалена 202699990000021001 26399000000219900010010020000000244 17.12.14.110"_s}},
    };
}

class TableComparison : public ::testing::TestWithParam<ComparisonCase> {
protected:
    // Puts the header in front, since a table without one is refused; an empty list thus gives a
    // valid table with no positions.
    QString Write(const QString& name, const QStringList& lines)
    {
        const QString path = m_folder.file(name);
        workbook_test::WriteTable(path, QStringList{workbook_test::HeaderLine()} + lines);
        return path;
    }

    testsupport::TempFolder m_folder;
};

TEST_P(TableComparison, SortsLinesIntoAddedRemovedChangedAndUnchanged)
{
    const ComparisonCase& c = GetParam();
    QStringList heard;
    // The two Write calls are arguments of one call and may run in either order. That does no
    // harm, as they write different files.
    const output::ComparisonCounts counts =
        output::compareTables(Write(u"data1.csv"_s, c.oldLines), Write(u"data2.csv"_s, c.newLines),
                              [&heard](output::LineChange change, const QString& line, const QList<int>& columns) {
                                  heard.append(Heard(change, line, columns));
                              });
    // The counts are compared one by one, so that a failure says which of them is wrong.
    EXPECT_EQ(counts.added, c.counts.added);
    EXPECT_EQ(counts.removed, c.counts.removed);
    EXPECT_EQ(counts.changed, c.counts.changed);
    EXPECT_EQ(counts.unchanged, c.counts.unchanged);
    // Joined into one text, the reports are checked for their order as well as their content, and
    // a failure shows them as readable lines.
    EXPECT_EQ(heard.join(u'\n').toStdString(), c.heard.join(u'\n').toStdString());
}

// The case name becomes a part of the test name, so it has to be unique in the list and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Pairs, TableComparison, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; });

// Plans whose data the new run is missing: their lines in either table take
// no part, so that a lost plan's positions are no removals.
TEST(TableComparisonLeavingPlansOut, TheirLinesAreNeitherAddedRemovedNorChanged)
{
    const QString pos1 = u"26399000000219900010010010000000244"_s;
    const QString pos2 = u"26399000000219900010010020000000244"_s;
    // Must build the same link as Position does, because a plan to leave out is recognised by the
    // link in column 24 and not by its number in column 3. The declared return type makes the
    // lambda hand back a finished QString even in a build where adding strings yields a
    // QStringBuilder expression.
    const auto link = [](const QString& plan) -> QString {
        return u"https://portal.example/epz/orderplan/pg2020/general-info.html?plan-number="_s + plan;
    };
    const struct {
        const char* name;
        QStringList oldLines;
        QStringList newLines;
        QStringList leftOut;  // plan numbers
        // The fifth number counts the lines that were left out, those of the old and the new table
        // together. In WhatALostPlanStillGaveIsNotCompared that is one old and two new lines,
        // hence 3.
        output::ComparisonCounts counts;
        QStringList heard;
    } cases[] = {
        {"ALostPlanIsNotRemoved",
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kOtherPlan, pos1, u"17.12.14.110"_s),
          Position(kOtherPlan, pos2, u"10.71.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s)},
         {kOtherPlan},
         {0, 0, 0, 1, 2},
         {}},
        {"WhatALostPlanStillGaveIsNotCompared",
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kOtherPlan, pos1, u"17.12.14.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s),
          Position(kOtherPlan, pos1, u"17.12.14.110"_s, kPlanSchedule, {{11, u"1,00"_s}}),
          Position(kOtherPlan, pos2, u"10.71.11.110"_s)},
         {kOtherPlan},
         {0, 0, 0, 1, 3},
         {}},
        {"OtherPlansAreComparedAsEver",
         {Position(kPlan, pos1, u"26.20.11.110"_s), Position(kPlan, pos2, u"17.12.14.110"_s),
          Position(kOtherPlan, pos1, u"10.71.11.110"_s)},
         {Position(kPlan, pos1, u"26.20.11.110"_s, kPlanSchedule, {{11, u"360000,00"_s}}),
          Position(kOtherPlan, pos2, u"10.71.11.110"_s, kPlanSchedule, {{24, u" "_s + link(kOtherPlan) + u" "_s}})},
         {kOtherPlan},
         {0, 1, 1, 0, 2},
         {u"изменена 202699990000021001 26399000000219900010010010000000244 26.20.11.110 11"_s,
          u"удалена 202699990000021001 26399000000219900010010020000000244 17.12.14.110"_s}},
        {"APlanOfNeitherTableChangesNothing",
         {Position(kOtherPlan, pos1, u"10.71.11.110"_s)},
         {},
         {u"202699990000099001"_s},
         {0, 1, 0, 0, 0},
         {u"удалена 202699990000022001 26399000000219900010010010000000244 10.71.11.110"_s}},
    };
    for (const auto& c : cases) {
        // The cases share one test, so the name has to be added to each failure message by hand.
        SCOPED_TRACE(c.name);
        // A new folder for each round, so no case can read a table of the one before.
        const testsupport::TempFolder folder;
        workbook_test::WriteTable(folder.file(u"old.csv"_s), QStringList{workbook_test::HeaderLine()} + c.oldLines);
        workbook_test::WriteTable(folder.file(u"new.csv"_s), QStringList{workbook_test::HeaderLine()} + c.newLines);
        // The links are handed over as UTF-8 bytes, the form they have in the table files.
        QSet<QByteArray> links;
        for (const QString& plan : c.leftOut)
            links.insert(link(plan).toUtf8());
        QStringList heard;
        const output::ComparisonCounts counts = output::compareTables(
            folder.file(u"old.csv"_s), folder.file(u"new.csv"_s),
            [&heard](output::LineChange change, const QString& line, const QList<int>& columns) {
                heard.append(Heard(change, line, columns));
            },
            links);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(heard.join(u'\n').toStdString(), c.heard.join(u'\n').toStdString());
    }
}

TEST(SplitTableLine, GivesTwentyFourFieldsAndKeepsWhatFollowsTheLast)
{
    // Kept in a variable because the fields refer to the text of the line and must not outlive it.
    const QString shortLine = u"\"a\";\"b\""_s;
    const output::TableLineFields few = output::splitTableLine(shortLine);
    EXPECT_EQ(few[0], u"a"_s);
    EXPECT_EQ(few[1], u"b"_s);
    // Fields the line does not have are empty, so a caller may index all 24 without asking how
    // many there were.
    for (size_t i = 2; i < few.size(); ++i)
        EXPECT_TRUE(few[i].isEmpty()) << i;

    QStringList values;
    for (int i = 1; i <= 26; ++i)
        values.append(QString::number(i));
    // Two values more than there are columns. The split stops at the 24th field, which takes
    // everything up to the closing quote of the line, separators included, so nothing of an
    // overlong line is lost from the comparison.
    const QString longLine = TableLine(values);
    const output::TableLineFields many = output::splitTableLine(longLine);
    EXPECT_EQ(many[22], u"23"_s);
    EXPECT_EQ(many[23], u"24\";\"25\";\"26"_s);
}

TEST(PositionIdentity, IsKindPlanPositionAndCodeTrimmed)
{
    // The blanks around position and code have to go, but the leading zeros of 0042 stay: the
    // position is text and not a number.
    const QString line = Position(kPlan, u" 0042"_s, u"26.20.11.110 "_s, kPurchasePlan);
    // The parts are joined with the control character 1F, so that the end of one cannot run into
    // the beginning of the next. The literals are split behind it on purpose of the language: a
    // hex escape takes every hex digit that follows, and 0042 in the same literal would be read as
    // a part of it.
    EXPECT_EQ(output::positionIdentity(output::splitTableLine(line)),
              u"223-ФЗ\x1f"_s + kPlan + u"\x1f"_s + u"0042\x1f"_s + u"26.20.11.110"_s);
}

// Reading the tables: with and without a byte-order mark, either line end.
struct Encoding {
    bool oldBom;
    bool newBom;
    // Used for both tables of a case; the byte-order marks are set for each table separately.
    const char* lineEnd;
};

class TableComparisonReading : public ::testing::TestWithParam<Encoding> {};

TEST_P(TableComparisonReading, ReadsTablesWithAndWithoutByteOrderMark)
{
    const Encoding e = GetParam();
    testsupport::TempFolder folder;
    const QString kept = Position(kPlan, u"1"_s, u"26.20.11.110"_s);
    const QString changedBefore = Position(kPlan, u"2"_s, u"17.12.14.110"_s);
    // Only the status in column 15 differs, so one line is unchanged and one changed whatever the
    // encoding. A line end left on a line would show up as a wrong report in the last field.
    const QString changedAfter = Position(kPlan, u"2"_s, u"17.12.14.110"_s, kPlanSchedule, {{15, u"Утвержден"_s}});
    const QString lineEnd = QString::fromLatin1(e.lineEnd);
    workbook_test::WriteTable(folder.file(u"old.csv"_s), {workbook_test::HeaderLine(), kept, changedBefore}, lineEnd,
                              e.oldBom);
    workbook_test::WriteTable(folder.file(u"new.csv"_s), {workbook_test::HeaderLine(), kept, changedAfter}, lineEnd,
                              e.newBom);
    QStringList heard;
    const output::ComparisonCounts counts =
        output::compareTables(folder.file(u"old.csv"_s), folder.file(u"new.csv"_s),
                              [&heard](output::LineChange change, const QString& line, const QList<int>& columns) {
                                  heard.append(Heard(change, line, columns));
                              });
    EXPECT_EQ(counts, (output::ComparisonCounts{0, 0, 1, 1}));
    EXPECT_EQ(heard, QStringList{u"изменена 202699990000021001 2 17.12.14.110 15"_s});
}

// A byte-order mark that was not skipped would become a part of the first title, and the table
// would be refused for its header. The last case ends its lines with a lone carriage return.
INSTANTIATE_TEST_SUITE_P(Encodings, TableComparisonReading,
                         ::testing::Values(Encoding{true, true, "\r\n"}, Encoding{false, false, "\r\n"},
                                           Encoding{true, false, "\r\n"}, Encoding{false, true, "\n"},
                                           Encoding{true, true, "\r"}));

// Tables far longer than one read of the file: lines that cross from one read
// into the next, and a CR LF split between two reads, are read whole.
TEST(TableComparisonReading, LinesAcrossReadsAreReadWhole)
{
    testsupport::TempFolder folder;
    QStringList oldLines = {workbook_test::HeaderLine()};
    QStringList newLines = {workbook_test::HeaderLine()};
    constexpr int kLines = 2000;  // about 1 MB
    for (int i = 1; i <= kLines; ++i) {
        const QString position = QString::number(i);
        oldLines.append(Position(kPlan, position, u"26.20.11.110"_s));
        // Zero to six blanks are added behind the subject, so the lines differ in length and the
        // ends of the reads fall at varying places in them. Blanks at the end of a value are no
        // change, so these lines still count as unchanged.
        newLines.append(Position(kPlan, position, u"26.20.11.110"_s, kPlanSchedule,
                                 {{5, u"Поставка бумаги"_s + QString(i % 7, u' ')}}));
    }
    // The header has index 0, so index 1000 holds position 1000, and replacing it changes one line
    // and shifts none. Only its price in column 11 differs from the old table.
    newLines[kLines / 2] =
        Position(kPlan, QString::number(kLines / 2), u"26.20.11.110"_s, kPlanSchedule, {{11, u"1,00"_s}});
    // The old table is written with the defaults of WriteTable, the new one with bare line feeds
    // and no byte-order mark, so the two files also differ in form.
    workbook_test::WriteTable(folder.file(u"old.csv"_s), oldLines);
    workbook_test::WriteTable(folder.file(u"new.csv"_s), newLines, u"\n"_s, false);
    QStringList heard;
    const output::ComparisonCounts counts =
        output::compareTables(folder.file(u"old.csv"_s), folder.file(u"new.csv"_s),
                              [&heard](output::LineChange change, const QString& line, const QList<int>& columns) {
                                  heard.append(Heard(change, line, columns));
                              });
    // All other 1999 lines must come out unchanged; a line torn at the end of a read would show as
    // a change, or as one position removed and another added.
    EXPECT_EQ(counts, (output::ComparisonCounts{0, 0, 1, kLines - 1}));
    EXPECT_EQ(heard, QStringList{u"изменена 202699990000021001 1000 26.20.11.110 11"_s});
}

// Files that are no positions table, or cannot be read, fail with a message
// that names the file.
struct BadTable {
    const char* name;
    QByteArray bytes;  // written unless missing
    // Tells a file that is not there from one that is there and empty; bytes is empty in both
    // cases.
    bool missing;
    const char* message;  // a part of the failure's message
};

void PrintTo(const BadTable& c, std::ostream* os)
{
    *os << c.name;
}

class TableComparisonFailure : public ::testing::TestWithParam<BadTable> {};

TEST_P(TableComparisonFailure, NamesTheFileAndSaysWhy)
{
    const BadTable& c = GetParam();
    testsupport::TempFolder folder;
    // The partner table is valid, so the failure can only come from the bad one.
    const QString good = folder.file(u"good.csv"_s);
    workbook_test::WriteTable(good, {workbook_test::HeaderLine(), Position(kPlan, u"1"_s, u"26.20.11.110"_s)});
    const QString bad = folder.file(u"bad.csv"_s);
    if (!c.missing) {
        ASSERT_TRUE(testsupport::writeFile(bad, c.bytes));
    }
    // Each bad table is tried as the old and as the new one, because both sides have to be
    // checked.
    for (const bool badIsOld : {true, false}) {
        // Set by the sink if any line is reported. It must stay false even when the old table is
        // good and only the new one is bad: a caller gets no partial result before the failure.
        bool heardAny = false;
        try {
            output::compareTables(
                badIsOld ? bad : good, badIsOld ? good : bad,
                [&heardAny](output::LineChange, const QString&, const QList<int>&) { heardAny = true; });
            // Reached only if compareTables returns normally, which EXPECT_THROW would also
            // notice; the try block is there to look at the message.
            ADD_FAILURE() << "no failure; the bad table was the " << (badIsOld ? "old" : "new") << " one";
        } catch (const platform::Failure& failure) {
            // The message has to name the bad file in quotes and with native separators, so the
            // user can tell which of the two tables is meant.
            EXPECT_TRUE(failure.message().contains(u"\""_s + QDir::toNativeSeparators(bad) + u"\""_s))
                << failure.message().toStdString();
            EXPECT_TRUE(failure.message().contains(QString::fromUtf8(c.message))) << failure.message().toStdString();
        }
        EXPECT_FALSE(heardAny);
    }
}

// Writes no byte-order mark. That is allowed in a table, so the cases built with it fail for their
// header alone.
QByteArray Utf8Lines(const QStringList& lines)
{
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

// The header must match in full. Cutting it at the last semicolon leaves 23 titles and adding one
// makes 25, and both are refused like a file with no header. A file that holds just a byte-order
// mark counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Files, TableComparisonFailure,
    ::testing::Values(
        BadTable{"Missing", {}, true, "Не удалось открыть файл"},
        BadTable{"Empty", {}, false, "не таблица позиций: он пуст"},
        BadTable{"OnlyAByteOrderMark", QByteArray("\xEF\xBB\xBF"), false, "не таблица позиций: он пуст"},
        BadTable{"HeaderWithoutTheLastColumn",
                 Utf8Lines({workbook_test::HeaderLine().left(workbook_test::HeaderLine().lastIndexOf(u";"_s))}), false,
                 "первая строка не заголовок"},
        BadTable{"HeaderWithAColumnMore", Utf8Lines({workbook_test::HeaderLine() + u";\"Ещё\""_s}), false,
                 "первая строка не заголовок"},
        BadTable{"DataLineFirst", Utf8Lines({Position(kPlan, u"1"_s, u"26.20.11.110"_s)}), false,
                 "первая строка не заголовок"},
        BadTable{"CommaSeparated", QByteArray("a,b,c\r\n1,2,3\r\n"), false, "первая строка не заголовок"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return info.param.name; });

// A plain TEST can share the name of the fixture above, because the instantiated tests are
// registered under a suite name with the prefix Files.
TEST(TableComparisonFailure, AFolderIsNoTable)
{
    testsupport::TempFolder folder;
    const QString good = folder.file(u"good.csv"_s);
    workbook_test::WriteTable(good, {workbook_test::HeaderLine()});
    EXPECT_THROW(
        output::compareTables(folder.path(), good, [](output::LineChange, const QString&, const QList<int>&) {}),
        platform::Failure);
}

#ifndef Q_OS_WIN
// Named pipes and devices under file names are POSIX's.
// What a table to compare may be: regular files only, opened without waiting
// on a pipe; its size and its lines bounded, refused as soon as a bound is
// passed (here with small bounds of 8192 bytes a table, 2048 a line).
TEST(PositionsTableReaderBounds, RefusesWhatIsNoFileOrTooLarge)
{
    constexpr qint64 kTableLimit = 8192;
    constexpr qint64 kLineLimit = 2048;
    const QByteArray header = "\xEF\xBB\xBF" + workbook_test::HeaderLine().toUtf8() + "\r\n";
    ASSERT_LT(header.size(), kLineLimit);
    const QByteArray line = Position(kPlan, u"1"_s, u"26.20.11.110"_s).toUtf8();
    // The padding below is computed as the limit minus this size and must not be negative.
    ASSERT_LT(line.size(), kLineLimit);
    const struct {
        const char* name;
        // Makes the file in the folder of its case and returns the path. The device case ignores
        // the folder; /dev/zero never ends, so it has to be refused by its kind and not by reading
        // it to the end.
        std::function<QString(const testsupport::TempFolder&)> make;  // the path to read
        const char* message;                                          // empty: read whole
    } cases[] = {
        {"AFolder", [](const testsupport::TempFolder& f) { return f.path(); }, "это не обычный файл"},
        {"APipe",
         [](const testsupport::TempFolder& f) {
             const QString path = f.file(u"pipe.csv"_s);
             // Nothing ever opens the pipe for writing, so a plain blocking open for reading would
             // hang the test. EXPECT is used because ASSERT returns without a value, which a
             // lambda that returns a path does not allow.
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         "это не обычный файл"},
        {"ADevice", [](const testsupport::TempFolder&) { return u"/dev/zero"_s; }, "это не обычный файл"},
        {"LinesUpToTheBounds",
         [&](const testsupport::TempFolder& f) {
             // A line of exactly the limit, and the table of exactly its limit.
             QByteArray bytes = header + line + QByteArray(kLineLimit - line.size(), ' ') + "\r\n";
             // Line feeds fill the table up to exactly 8192 bytes. They make empty lines, which
             // the reader passes over, as the count of one line at the end shows. The data line
             // before them has 2048 bytes without its line break, so the break is not counted
             // against the limit.
             bytes += QByteArray(kTableLimit - bytes.size(), '\n');
             testsupport::writeFile(f.file(u"t.csv"_s), bytes);
             return f.file(u"t.csv"_s);
         },
         ""},
        {"ATableOneByteTooLarge",
         [&](const testsupport::TempFolder& f) {
             QByteArray bytes = header + line + "\r\n";
             // One byte more than the limit, which is the 8193 of the message; all lines are
             // within their own bound, so only the size can be the reason.
             bytes += QByteArray(kTableLimit + 1 - bytes.size(), '\n');
             testsupport::writeFile(f.file(u"t.csv"_s), bytes);
             return f.file(u"t.csv"_s);
         },
         "слишком велик для сравнения: 8193 байт, допускается не более 8192"},
        {"ALineOneByteTooLong",
         [&](const testsupport::TempFolder& f) {
             testsupport::writeFile(f.file(u"t.csv"_s), header + line + "\r\n" + line +
                                                            QByteArray(kLineLimit + 1 - line.size(), ' ') + "\r\n");
             return f.file(u"t.csv"_s);
         },
         "строка 3 длиннее 2048 байт"},
        {"NoLineBreakAtAll",
         [&](const testsupport::TempFolder& f) {
             testsupport::writeFile(f.file(u"t.csv"_s), QByteArray(kTableLimit, 'x'));
             return f.file(u"t.csv"_s);
         },
         "строка 1 длиннее 2048 байт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempFolder folder;
        const QString path = c.make(folder);
        try {
            // Made inside the try block, since a refusal may come from opening the file as well as
            // from reading a line.
            output::PositionsTableReader reader(path, kTableLimit, kLineLimit);
            QByteArray read;
            int lines = 0;
            while (reader.readLine(read))
                ++lines;
            // Reached only when the whole table was read, so it fails for each case that expects a
            // message.
            EXPECT_STREQ(c.message, "") << "read whole";
            // The header is checked by the reader and not handed out, so the one data line is all
            // that is counted.
            EXPECT_EQ(lines, 1);
        } catch (const platform::Failure& failure) {
            EXPECT_TRUE(failure.message().contains(QString::fromUtf8(c.message))) << failure.message().toStdString();
            EXPECT_TRUE(failure.message().contains(u"\""_s + QDir::toNativeSeparators(path) + u"\""_s))
                << failure.message().toStdString();
            // Needed besides the check of the text: every message contains the empty string, so a
            // refusal in the case that should be read whole would otherwise pass.
            EXPECT_STRNE(c.message, "");
        }
    }
}
#endif

}  // namespace
