// plan-harvester-cli comparing tables: --compare OLD --to NEW on tables of the
// test's own, and --compare OLD after a harvest of the demo portal whose
// fixture plans were edited between two runs.

#include "CliRunner.h"
#include "EditablePortalHarvest.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using workbook_test::Cell;
using workbook_test::TableLine;

namespace {

// Cell fills as a workbook stores them, alpha first. The tests expect yellow for a changed line
// and its changed cell, green for an added line and red for a removed one.
const QString kYellow = u"FFFFEB9C"_s;
const QString kGreen = u"FFC6EFCE"_s;
const QString kRed = u"FFFFC7CE"_s;

// The lines of a changes file after its header, each split into its 26
// fields (the values of these tests hold no '";"').
QList<QStringList> ChangeRows(const QString& path, QString* header = nullptr)
{
    // The checks here are EXPECT, not ASSERT, because a fatal assertion returns without a value
    // and cannot be used in a function that returns one.
    QByteArray bytes = testsupport::readFile(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << path.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
    // The mark goes before the split, so that the header starts at its opening quote and can be
    // compared whole.
    bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
    // The closing CR LF leaves an empty piece after the split: "a\r\nb\r\n" gives "a", "b" and "".
    // Without this step that piece would be read as a row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    if (lines.isEmpty())
        return rows;
    if (header)
        *header = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Drops the line's outer quotes and splits at the inner ones, so "a";"";"c" gives a, an
        // empty field and c. The 26 fields are the change word, the changed columns' titles and
        // the table's 24 columns.
        rows.append(line.mid(1, line.size() - 2).split(u"\";\""_s));
        EXPECT_EQ(rows.last().size(), 26) << line.toStdString();
    }
    return rows;
}

// "добавлена 2299000011 1 26.20.11.110 <titles>": a change row's word, plan,
// position, code and changed columns.
QString Summary(const QStringList& row)
{
    // A table column sits two places further right in a change row, so plan, position and code,
    // columns 2, 3 and 5 of the table, are fields 4, 5 and 7 here. value() gives an empty string
    // for a missing field, so a short row shows up as a wrong summary, not a crash.
    QStringList parts = {row.value(0), row.value(4), row.value(5).trimmed(), row.value(7).trimmed()};
    // Added and removed rows name no columns; skipping the empty field keeps a trailing space out
    // of their summaries.
    if (!row.value(1).isEmpty())
        parts.append(row.value(1));
    return parts.join(u' ');
}

// Builds one table line in which plan, position and price vary and the other columns are fixed or
// empty, so two lines with the same plan and position can differ only in price.
QString Position(const QString& plan, const QString& position, const QString& price)
{
    QStringList values(24);
    values[0] = u" 9900000011"_s;
    values[2] = plan;
    values[3] = position;
    values[5] = u"26.20.11.110"_s;
    values[10] = price;
    values[22] = u"223-ФЗ"_s;
    values[23] = u"https://portal.example/plan?guid=1"_s;
    return TableLine(values);
}

// --compare OLD --to NEW: no harvest, so no portal is ever asked.
class CliCompareTables : public ::testing::Test {
protected:
    CliRunner Runner() { return CliRunner(m_work.path(), u"https://127.0.0.1:9"_s); }

    // Position 1 is the same in both tables, position 2 goes from 200,00 to 250,00 and position 3
    // is only in the new one. A comparison must therefore count 1 added, 0 removed, 1 changed and
    // 1 unchanged.
    void WriteTables()
    {
        workbook_test::WriteTable(m_old.file(u"data1.csv"_s),
                                  {workbook_test::HeaderLine(), Position(u"2299000011"_s, u"1"_s, u"100,00"_s),
                                   Position(u"2299000011"_s, u"2"_s, u"200,00"_s)});
        // The new table without a byte-order mark, as another program may save it.
        workbook_test::WriteTable(
            m_new.file(u"data2.csv"_s),
            {workbook_test::HeaderLine(), Position(u"2299000011"_s, u"1"_s, u"100,00"_s),
             Position(u"2299000011"_s, u"2"_s, u"250,00"_s), Position(u"2299000011"_s, u"3"_s, u"300,00"_s)},
            u"\r\n"_s, false);
    }

    // Three separate folders, so that a test can tell whether output landed beside the old table,
    // beside the new one or in the working folder.
    testsupport::TempFolder m_work;
    testsupport::TempFolder m_old;
    testsupport::TempFolder m_new;
};

TEST_F(CliCompareTables, WritesTheChangesAndTheWorkbookBesideTheNewTable)
{
    WriteTables();
    CliRunner cli = Runner();
    ASSERT_EQ(
        cli.run({u"--compare"_s, m_old.file(u"data1.csv"_s), u"--to"_s, m_new.file(u"data2.csv"_s), u"--no-open"_s}), 0)
        << cli.out().toStdString() << cli.err().toStdString();

    const QStringList changes = testsupport::filesIn(m_new.path(), u"changes-*.csv"_s);
    ASSERT_EQ(changes.size(), 1);
    const QString changesPath = m_new.file(changes.first());
    EXPECT_EQ(MessagesAfter(cli.out(), u"Сравнение с таблицей "_s),
              QStringList{m_old.file(u"data1.csv"_s) +
                          u": добавлено 1, удалено 0, изменено 1, без изменений 1; изменения записаны в файл "_s +
                          changesPath});
    QString header;
    const QList<QStringList> rows = ChangeRows(changesPath, &header);
    EXPECT_EQ(header, u"\"Изменение\";\"Изменённые столбцы\";"_s + workbook_test::HeaderLine());
    // Only the changed and the added line are expected; the unchanged position 1 has no row in the
    // changes file.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(Summary(rows.at(0)),
              u"изменена 2299000011 2 26.20.11.110 Начальная максимальная цена договора / Объём финансового "
              u"обеспечения, всего"_s);
    // Field 12 is the table's price column 10 moved by two. A changed row carries the new table's
    // value, 250,00, not the old 200,00.
    EXPECT_EQ(rows.at(0).at(12), u"250,00"_s);
    EXPECT_EQ(Summary(rows.at(1)), u"добавлена 2299000011 3 26.20.11.110"_s);
    // Nothing beside the old table, nothing in the working folder.
    EXPECT_EQ(workbook_test::FolderEntries(m_old.path()), QStringList{u"data1.csv"_s});
    // Other files in the working folder are tolerated; the check fails only when a changes file
    // turns up there.
    EXPECT_TRUE(workbook_test::FolderEntries(m_work.path()).isEmpty() ||
                testsupport::filesIn(m_work.path(), u"changes-*"_s).isEmpty());

    // The workbook under the changes file's name: NEW, then "Изменения".
    QString workbook = changes.first();
    workbook.replace(u".csv"_s, u".xlsx"_s);
    EXPECT_EQ(testsupport::filesIn(m_new.path(), u"*.xlsx"_s), QStringList{workbook});
    EXPECT_EQ(MessagesAfter(cli.out(), u"Запускаем формирование файла Excel "_s), QStringList{workbook});
    // The last argument picks the sheet, counted from 0. Sheet 0 holds the new table, so its 4
    // rows are the header and three positions; sheet 1 holds the header and the two changes.
    const workbook_test::ReadBack first = workbook_test::ReadWorkbook(m_new.file(workbook), 0);
    EXPECT_EQ(first.sheets, (QStringList{u"Sheet1"_s, u"Изменения"_s}));
    EXPECT_EQ(first.maxRow, 4);
    const workbook_test::ReadBack sheet = workbook_test::ReadWorkbook(m_new.file(workbook), 1);
    ASSERT_EQ(sheet.maxRow, 3);
    EXPECT_EQ(sheet.rows.at(1).at(0).text, u"изменена"_s);
    EXPECT_EQ(sheet.rows.at(1).at(12).fill, kYellow);
    // The cell must hold a real number: the table's text 250,00 is read back as 250.
    EXPECT_DOUBLE_EQ(sheet.rows.at(1).at(12).number, 250);
    EXPECT_EQ(sheet.rows.at(2).at(0).text, u"добавлена"_s);
    EXPECT_EQ(sheet.rows.at(2).at(0).fill, kGreen);
}

TEST_F(CliCompareTables, NoWorkbookAndQuietWriteOnlyTheChanges)
{
    WriteTables();
    CliRunner cli = Runner();
    ASSERT_EQ(cli.run({u"--compare"_s, m_old.file(u"data1.csv"_s), u"--to"_s, m_new.file(u"data2.csv"_s),
                       u"--no-workbook"_s, u"-q"_s}),
              0)
        << cli.err().toStdString();
    // Under -q a successful comparison prints nothing on standard output, so the changes file is
    // the only result to look for.
    EXPECT_TRUE(cli.out().isEmpty()) << cli.out().toStdString();
    EXPECT_EQ(testsupport::filesIn(m_new.path(), u"changes-*.csv"_s).size(), 1);
    EXPECT_TRUE(testsupport::filesIn(m_new.path(), u"*.xlsx"_s).isEmpty());
}

// One unusable table and the complaint expected for it. The message is a template whose %1 the
// test replaces with the table's path, which is known only once the temporary folder exists.
struct BadTableCase {
    const char* name;
    QByteArray bytes;  // the bad table's bytes; missing when null
    bool badIsOld;
    const char* message;  // what standard error holds
};

// GoogleTest finds this overload by argument type and prints the case's name in place of a dump of
// the struct's bytes.
void PrintTo(const BadTableCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliCompareBadTable : public CliCompareTables, public ::testing::WithParamInterface<BadTableCase> {};

TEST_P(CliCompareBadTable, ExitsWithTwoAndSaysWhy)
{
    const BadTableCase& c = GetParam();
    // Both good tables are written first, so the bad one is the only reason for the command to
    // fail.
    WriteTables();
    const QString bad = m_new.file(u"bad.csv"_s);
    // Null and empty are different cases: QByteArray() writes no file at all, while QByteArray("")
    // is not null and writes a file of zero bytes.
    if (!c.bytes.isNull()) {
        ASSERT_TRUE(testsupport::writeFile(bad, c.bytes));
    }
    CliRunner cli = Runner();
    // The bad file lies in the new table's folder whichever side it plays; only the order of the
    // arguments decides which option gets the blame.
    const QString oldTable = c.badIsOld ? bad : m_old.file(u"data1.csv"_s);
    const QString newTable = c.badIsOld ? m_new.file(u"data2.csv"_s) : bad;
    EXPECT_EQ(cli.run({u"--compare"_s, oldTable, u"--to"_s, newTable, u"--no-open"_s}), 2) << cli.out().toStdString();
    // The whole of standard error is compared, so an extra line fails too. For MissingNew it must
    // begin with "plan-harvester-cli: --to: " and go on with the message and the path.
    const QString expected = u"plan-harvester-cli: "_s + (c.badIsOld ? u"--compare: "_s : u"--to: "_s) +
                             QString::fromUtf8(c.message).arg(bad) + u"\n"_s;
    EXPECT_EQ(cli.err().toStdString(), expected.toStdString());
    EXPECT_TRUE(testsupport::filesIn(m_new.path(), u"changes-*"_s).isEmpty());
}

// The lambda uses each case's name as the test's suffix, as in
// Tables/CliCompareBadTable.ExitsWithTwoAndSaysWhy/MissingOld. GoogleTest requires these names to
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tables, CliCompareBadTable,
    ::testing::Values(
        BadTableCase{"MissingOld", QByteArray(), true, "Не удалось открыть файл \"%1\": No such file or directory"},
        BadTableCase{"MissingNew", QByteArray(), false, "Не удалось открыть файл \"%1\": No such file or directory"},
        BadTableCase{"NotATable", QByteArray("\"a\";\"b\"\r\n"), false,
                     "Файл \"%1\" не таблица позиций: его первая строка не заголовок из 24 столбцов таблицы позиций"},
        BadTableCase{"EmptyOld", QByteArray(""), true, "Файл \"%1\" не таблица позиций: он пуст"}),
    [](const ::testing::TestParamInfo<BadTableCase>& info) { return std::string(info.param.name); });

TEST_F(CliCompareTables, ABadOldTableStopsTheHarvestBeforeItBegins)
{
    CliRunner cli = Runner();
    const QString missing = m_old.file(u"gone.csv"_s);
    // Without --to the command would harvest first and compare afterwards. The empty output folder
    // checked below shows that the old table was refused before the run wrote anything.
    EXPECT_EQ(cli.run({u"--compare"_s, missing, u"--dir"_s, m_new.path(), u"7530000048"_s}), 2);
    const QString expected =
        u"plan-harvester-cli: --compare: Не удалось открыть файл \""_s + missing + u"\": No such file or directory\n"_s;
    EXPECT_EQ(cli.err().toStdString(), expected.toStdString());
    EXPECT_TRUE(workbook_test::FolderEntries(m_new.path()).isEmpty());
}

// A device or a pipe is no table: refused before it is read (a pipe is not
// even opened, which would wait for a writer), with exit status 2.
TEST_F(CliCompareTables, DevicesAndPipesAreRefusedBeforeTheyAreRead)
{
    WriteTables();
    const QString pipe = m_new.file(u"pipe.csv"_s);
    // Mode 0600 lets the owner read and write the pipe, so a refusal cannot be put down to missing
    // permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString good = m_old.file(u"data1.csv"_s);
    // Each case names the option that must be blamed. The first three compare two given tables;
    // the last has no --to, so it covers the check made ahead of a harvest. /dev/zero never
    // reaches an end, so a program that tried to read it whole would not finish.
    const struct {
        QStringList arguments;
        QString option;
        QString bad;
    } cases[] = {
        {{u"--compare"_s, u"/dev/zero"_s, u"--to"_s, good}, u"--compare: "_s, u"/dev/zero"_s},
        {{u"--compare"_s, good, u"--to"_s, u"/dev/zero"_s}, u"--to: "_s, u"/dev/zero"_s},
        {{u"--compare"_s, good, u"--to"_s, pipe}, u"--to: "_s, pipe},
        {{u"--compare"_s, pipe, u"--dir"_s, m_new.path(), u"7530000048"_s}, u"--compare: "_s, pipe},
    };
    for (const auto& c : cases) {
        CliRunner cli = Runner();
        EXPECT_EQ(cli.run(c.arguments + QStringList{u"--no-open"_s}), 2) << cli.out().toStdString();
        const QString expected = u"plan-harvester-cli: "_s + c.option + u"Файл \""_s + c.bad +
                                 u"\" не таблица позиций: это не обычный файл (папка, устройство или канал)\n"_s;
        EXPECT_EQ(cli.err().toStdString(), expected.toStdString());
    }
    // The pipe was made in this folder too, so the expected list holds only if filesIn leaves
    // pipes out. What it establishes is that no changes file or workbook was written.
    EXPECT_TRUE(testsupport::filesIn(m_new.path(), u"*"_s) == QStringList{u"data2.csv"_s});
}

class CliCompareHarvest : public EditablePortalHarvest {};

TEST_F(CliCompareHarvest, FindsExactlyTheEditedPositions)
{
    CliRunner first(m_work.path(), m_portal->baseUrl());
    // No workbook is made here, so the single .xlsx file looked for at the end can only come from
    // the second run.
    ASSERT_EQ(Harvest({u"--no-workbook"_s}, first), 0) << first.out().toStdString() << first.err().toStdString();
    const QStringList tables = testsupport::filesIn(m_out.path(), u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    const QString oldTable = m_out.file(tables.first());

    // Between the runs: position 1 of the purchase plan 2299000011 costs more,
    // the second code of the plan-schedule's multi-code position 2 is another
    // one, and the plan-schedule 202699990000022001 is gone.
    const int port = m_portal->port();
    const QString base = m_portal->baseUrl();
    Edit(u"pp-merged-cells/print-form.html"_s, u"<td>1 234 567.89 Российский рубль</td>"_s,
         u"<td>1 300 000.00 Российский рубль</td>"_s);
    Edit(u"ps-multi-code/print-form.html"_s, u"26.20.16.120"_s, u"26.20.16.190"_s);
    // Removing the fixture's folder takes the whole plan off the portal, which must show as
    // removed lines and not as an error of the second run.
    ASSERT_TRUE(QDir(m_fixtures.file(u"ps-repeated-heading"_s)).removeRecursively());
    StartPortal(port);
    // The restarted portal has to keep its address, so that differences between the two tables
    // come from the edits and not from a changed base URL.
    ASSERT_EQ(m_portal->baseUrl(), base);

    CliRunner second(m_work.path(), m_portal->baseUrl());
    ASSERT_EQ(Harvest({u"--compare"_s, oldTable}, second), 0)
        << second.out().toStdString() << second.err().toStdString();
    const QString out = second.out();
    EXPECT_TRUE(MessagesAfter(out, u"Ошибка: "_s).isEmpty()) << out.toStdString();

    const QStringList changes = testsupport::filesIn(m_out.path(), u"changes-*.csv"_s);
    ASSERT_EQ(changes.size(), 1);
    const QString changesPath = m_out.file(changes.first());
    // 18 lines before (5 + 3 + 6 + 4, see the fixtures' README); after: the
    // 4 lines of the plan that went and the multi-code line of the old code
    // removed, the line of the new code added, the one price changed.
    EXPECT_EQ(
        MessagesAfter(out, u"Сравнение с таблицей "_s),
        QStringList{oldTable + u": добавлено 1, удалено 5, изменено 1, без изменений 12; изменения записаны в файл "_s +
                    changesPath});
    // In the log: after the run's success, before the workbook.
    const qsizetype done = out.indexOf(u"Сбор данных завершен"_s);
    // indexOf gives -1 for a missing message. The chained comparison below then fails for any of
    // the three, so it checks presence as well as order.
    const qsizetype compared = out.indexOf(u"Сравнение с таблицей "_s);
    const qsizetype workbookStarted = out.indexOf(u"Запускаем формирование файла Excel "_s);
    EXPECT_TRUE(done >= 0 && done < compared && compared < workbookStarted) << out.toStdString();

    const QList<QStringList> rows = ChangeRows(changesPath);
    QStringList summaries;
    for (const QStringList& row : rows)
        summaries.append(Summary(row));
    // Column 4 of a plan-schedule line is the purchase code, which holds the position number.
    const QString multiCode = u"263990000002199000100100"_s;
    // The shared beginning of the purchase codes; each expected line below adds the rest, which
    // differs from position to position.
    const QString goneCode = u"263990000002299000100100"_s;
    const QStringList expected = {
        u"изменена 2299000011 1 26.20.11.110 Начальная максимальная цена договора / Объём финансового обеспечения, "
        u"всего"_s,
        u"добавлена 202699990000021001 "_s + multiCode + u"020000000244 26.20.16.190"_s,
        u"удалена 202699990000021001 "_s + multiCode + u"020000000244 26.20.16.120"_s,
        u"удалена 202699990000022001 "_s + goneCode + u"010000000244 10.71.11.110"_s,
        u"удалена 202699990000022001 "_s + goneCode + u"020000000244 10.51.11.111"_s,
        u"удалена 202699990000022001 "_s + goneCode + u"030000000244 81.21.10.000"_s,
        u"удалена 202699990000022001 "_s + goneCode + u"050000000244 80.10.12.000"_s,
    };
    EXPECT_EQ(summaries.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    ASSERT_FALSE(rows.isEmpty());
    // The portal's "1 300 000.00" stands in the table without grouping spaces and with a decimal
    // comma.
    EXPECT_EQ(rows.first().at(12), u"1300000,00"_s);

    // The run's workbook: its table, then "Изменения" with the same rows.
    const QStringList tablesAfter = testsupport::filesIn(m_out.path(), u"data*.csv"_s);
    ASSERT_EQ(tablesAfter.size(), 2);
    // The new table is whichever of the two is not the first run's, so nothing depends on the
    // order in which the names are listed.
    QString workbook = tablesAfter.at(0) == tables.first() ? tablesAfter.at(1) : tablesAfter.at(0);
    workbook.replace(u".csv"_s, u".xlsx"_s);
    EXPECT_EQ(testsupport::filesIn(m_out.path(), u"*.xlsx"_s), QStringList{workbook});
    const workbook_test::ReadBack sheet = workbook_test::ReadWorkbook(m_out.file(workbook), 1);
    EXPECT_EQ(sheet.sheets, (QStringList{u"Sheet1"_s, u"Изменения"_s}));
    EXPECT_EQ(sheet.freezePanes, u"A2"_s);
    // The header and the seven changes.
    ASSERT_EQ(sheet.maxRow, 8);
    EXPECT_EQ(sheet.rows.at(0).at(0).text, u"Изменение"_s);
    const QStringList words = {u"изменена"_s, u"добавлена"_s, u"удалена"_s, u"удалена"_s,
                               u"удалена"_s,  u"удалена"_s,   u"удалена"_s};
    const QStringList fills = {kYellow, kGreen, kRed, kRed, kRed, kRed, kRed};
    // Row 0 of the sheet is the header, so sheet row 1 matches entry 0 of words and fills, hence
    // row - 1.
    for (int row = 1; row <= 7; ++row) {
        const std::vector<Cell>& cells = sheet.rows.at(static_cast<size_t>(row));
        EXPECT_EQ(cells.at(0).text, words.at(row - 1)) << row;
        EXPECT_EQ(cells.at(0).fill, fills.at(row - 1)) << row;
        // The plan number as text, under the text format.
        EXPECT_EQ(cells.at(4).kind, Cell::Kind::Text) << row;
        // A plan number such as 202699990000021001 has 18 digits, while a spreadsheet number keeps
        // 15; stored as a number it would lose its last digits.
        EXPECT_EQ(cells.at(4).numberFormat, u"@"_s) << row;
        // Only the changed price is marked among the table's cells.
        for (size_t column = 2; column < cells.size(); ++column)
            EXPECT_EQ(cells.at(column).fill, row == 1 && column == 12 ? kYellow : QString()) << row << " " << column;
    }
    // Unlike the plan number, the price must be numeric, so that the sheet can calculate with it.
    EXPECT_EQ(sheet.rows.at(1).at(12).kind, Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(sheet.rows.at(1).at(12).number, 1300000);
    EXPECT_EQ(sheet.rows.at(1).at(14).text, u"01.03.2026"_s);
}

}  // namespace
