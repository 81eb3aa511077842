// plan-harvester-cli as a process against the demo portal: a completed run and
// its table, the workbook switch, the maintenance answer, and Ctrl+C during a
// request that the portal holds.

#include "DemoPortalCli.h"

#include "platform/SystemCodePage.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookTestSupport.h"

#include <QDir>
#include <QSet>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kDemoKey = u"7530000048"_s;

// The header line of the positions table: the 24 column titles, quoted, joined
// by semicolons.
const QString kHeader =
    u"\"Ключевая фраза поиска\";\"Период планирования / финансовый год планирования\";\"План\";\"Позиция\";"
    u"\"Предмет договора/Объект закупки\";\"ОКПД. Код\";\"ОКПД. Наименование\";\"ОКВЭД\";\"Количество\";"
    u"\"Единица измерения\";"
    u"\"Начальная максимальная цена договора / Объём финансового обеспечения, всего\";\"Регион\";"
    u"\"Планируемая дата / год размещения\";\"Срок исполнения договора\";\"Статус размещения\";"
    u"\"Способ закупки\";\"Участие субъектов малого и среднего предпринимательства\";\"Заказчик\";"
    u"\"ИНН заказчика\";\"Контактное лицо\";\"Телефон\";\"E-mail\";\"Тип плана\";\"Ссылка на план\""_s;

struct Table {
    bool byteOrderMark = false;
    bool crLfEnded = false;
    QString header;
    QList<QStringList> rows;  // the fields of each line after the header
};

// A table file's lines and fields. Values hold no double quote, so a line is
// its fields between the first and the last quote, split at "\";\"".
Table ReadTable(const QString& path)
{
    Table table;
    QByteArray bytes = testsupport::readFile(path);
    table.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (table.byteOrderMark)
        bytes.remove(0, 3);
    table.crLfEnded = bytes.endsWith("\r\n");
    QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return table;
    table.header = lines.takeFirst();
    for (const QString& line : lines)
        table.rows.append(line.mid(1, line.size() - 2).split(u"\";\""_s));
    return table;
}

// Each test gets a portal, a working folder holding the client certificate,
// and an output folder.
class CliPortal : public DemoPortalCli {
protected:
    QString Out() const { return m_out.path(); }
    QStringList OutFiles(const QString& pattern) const { return testsupport::filesIn(m_out.path(), pattern); }
};

TEST_F(CliPortal, CompletedRunWritesTheTableTheWorkbookAndTheLog)
{
    CliRunner cli = Runner();
    ASSERT_EQ(cli.run({u"--dir"_s, Out(), u"--no-open"_s, kDemoKey}), 0)
        << cli.out().toStdString() << cli.err().toStdString();
    const QString out = cli.out();
    EXPECT_EQ(MessagesAfter(out, u"Сбор данных завершен"_s).size(), 1) << out.toStdString();
    EXPECT_TRUE(MessagesAfter(out, u"Ошибка: "_s).isEmpty()) << out.toStdString();
    // The client certificate of the working folder was used.
    EXPECT_TRUE(LinesHolding(out, u"01cert.pem"_s).isEmpty()) << out.toStdString();

    const QStringList tables = OutFiles(u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    const Table table = ReadTable(m_out.file(tables.first()));
    EXPECT_TRUE(table.byteOrderMark);
    EXPECT_TRUE(table.crLfEnded);
    EXPECT_EQ(table.header.toStdString(), kHeader.toStdString());

    // The demo customer has two purchase plans and two plan-schedules in the
    // default years; each print form was copied, and each plan has lines.
    const QStringList copies = OutFiles(u"*.html"_s);
    EXPECT_EQ(copies.size(), 4) << copies.join(u' ').toStdString();
    QSet<QString> plansWithLines;
    QSet<QString> kinds;
    for (const QStringList& row : table.rows) {
        ASSERT_EQ(row.size(), 24) << row.join(u'|').toStdString();
        EXPECT_EQ(row.at(0), u" "_s + kDemoKey);
        EXPECT_EQ(row.at(18), kDemoKey);
        plansWithLines.insert(row.at(2));
        kinds.insert(row.at(22));
    }
    for (const QString& copy : copies)
        EXPECT_TRUE(plansWithLines.contains(QFileInfo(copy).completeBaseName())) << copy.toStdString();
    EXPECT_EQ(plansWithLines.size(), 4);
    EXPECT_EQ(kinds, (QSet<QString>{u"223-ФЗ"_s, u"44-ФЗ"_s}));
    // Nothing was written into the working folder.
    EXPECT_TRUE(testsupport::filesIn(m_work.path(), u"*.html"_s).isEmpty());
    EXPECT_TRUE(testsupport::filesIn(m_work.path(), u"data*"_s).isEmpty());

    // The workbook beside the table, under the table's name.
    QString workbook = tables.first();
    workbook.replace(u".csv"_s, u".xlsx"_s);
    EXPECT_EQ(OutFiles(u"*.xlsx"_s), QStringList{workbook});
    EXPECT_EQ(MessagesAfter(out, u"Запускаем формирование файла Excel "_s), QStringList{workbook});

    // Standard output shows the log exactly as it was saved.
    const QStringList logs = OutFiles(u"log-*.txt"_s);
    ASSERT_EQ(logs, MessagesAfter(out, u"Работа завершена, лог записан в "_s));
    QString saved = platform::fromSystemCodePage(testsupport::readFile(m_out.file(logs.first())));
    saved.replace(u"\r\n"_s, u"\n"_s);
    QString shown = out;
    shown.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(shown.toStdString(), saved.toStdString());
}

TEST_F(CliPortal, NoWorkbookWritesOnlyTheTable)
{
    CliRunner cli = Runner();
    ASSERT_EQ(cli.run({u"--no-workbook"_s, u"--years"_s, u"2026"_s, u"--dir"_s, Out(), u"9900000012"_s}), 0)
        << cli.out().toStdString() << cli.err().toStdString();
    const QStringList tables = OutFiles(u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    // The fixture plan has three positions.
    const Table table = ReadTable(m_out.file(tables.first()));
    ASSERT_EQ(table.rows.size(), 3);
    for (const QStringList& row : table.rows)
        EXPECT_EQ(row.value(2), u"2299000012"_s);
    EXPECT_TRUE(OutFiles(u"*.xlsx"_s).isEmpty());
    EXPECT_TRUE(LinesHolding(cli.out(), u"Запускаем формирование файла Excel"_s).isEmpty());
    EXPECT_EQ(MessagesAfter(cli.out(), u"Сбор данных завершен"_s).size(), 1);
}

TEST_F(CliPortal, MaintenanceExitsWithThree)
{
    m_portal->addFault(u"maintenance"_s);
    CliRunner cli = Runner();
    ASSERT_EQ(cli.run({u"--dir"_s, Out(), u"--no-open"_s, kDemoKey, u"9900000012"_s}), 3)
        << cli.out().toStdString() << cli.err().toStdString();
    const QString out = cli.out();
    EXPECT_EQ(MessagesAfter(out, u"Ошибка: "_s),
              QStringList{u"ERROR На сайте проводятся работы, повторите сбор позже."_s});
    EXPECT_TRUE(LinesHolding(out, u"Сбор данных завершен"_s).isEmpty());
    // The run ended at the first search page: the second phrase was never searched.
    EXPECT_TRUE(LinesHolding(out, u"<9900000012>"_s).isEmpty()) << out.toStdString();
    EXPECT_EQ(OutFiles(u"log-*.txt"_s).size(), 1);
    EXPECT_TRUE(OutFiles(u"*.xlsx"_s).isEmpty());
}

TEST_F(CliPortal, CtrlCDuringAHeldRequestKeepsTheLinesWritten)
{
    // The four fixture plans, newest first: the second one's print form is held.
    m_portal->addFault(u"stall"_s, u"path=/epz/orderplan/purchase-plan/printForm/&contains=0c9e8d7f&seconds=4"_s);
    CliRunner cli = Runner();
    ASSERT_TRUE(cli.start({u"--years"_s, u"2026"_s, u"--dir"_s, Out(), u"--no-open"_s, u"ФИКСТУРЫ"_s}));
    ASSERT_TRUE(cli.waitForOutput(u"viewXml.html?guid=0c9e8d7f"_s)) << cli.out().toStdString();
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.finish());
    EXPECT_TRUE(cli.exitedNormally());
    EXPECT_EQ(cli.exitCode(), 130) << cli.out().toStdString();

    const QString out = cli.out();
    EXPECT_EQ(MessagesAfter(out, u"Останавливаем работу"_s).size(), 1) << out.toStdString();
    EXPECT_TRUE(LinesHolding(out, u"Сбор данных завершен"_s).isEmpty());
    EXPECT_EQ(MessagesAfter(out, u"Работа завершена, лог записан в "_s), OutFiles(u"log-*.txt"_s));
    EXPECT_TRUE(OutFiles(u"*.xlsx"_s).isEmpty());
    // The first plan's five lines stay in the table; the held plan wrote none.
    const QStringList tables = OutFiles(u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    const Table table = ReadTable(m_out.file(tables.first()));
    EXPECT_EQ(table.header, kHeader);
    ASSERT_EQ(table.rows.size(), 5);
    for (const QStringList& row : table.rows)
        EXPECT_EQ(row.value(2), u"2299000011"_s);
}

TEST_F(CliPortal, Windows1251SubjectListFiltersAsItsUtf8Twin)
{
    // "бумаги", "охраны" and "котельной № 2" as a Windows desktop writes them, without a
    // byte-order mark (б E1 у F3 м EC а E0 г E3 и E8; о EE х F5 р F0 н ED ы FB;
    // к EA т F2 е E5 л EB ь FC й E9; № B9), and the same words in UTF-8.
    const QByteArray windows(
        "\xE1\xF3\xEC\xE0\xE3\xE8\r\n"
        "\xEE\xF5\xF0\xE0\xED\xFB\r\n"
        "\xEA\xEE\xF2\xE5\xEB\xFC\xED\xEE\xE9 \xB9 2\r\n");
    const QByteArray utf8 = u"бумаги\r\nохраны\r\nкотельной № 2\r\n"_s.toUtf8();
    ASSERT_TRUE(testsupport::writeFile(m_work.file(u"windows.txt"_s), windows));
    ASSERT_TRUE(testsupport::writeFile(m_work.file(u"utf8.txt"_s), utf8));

    QList<QStringList> rows[2];
    const QString lists[2] = {u"windows.txt"_s, u"utf8.txt"_s};
    for (int i = 0; i < 2; ++i) {
        const QString out = m_out.file(u"run%1"_s.arg(i));
        CliRunner cli = Runner();
        ASSERT_EQ(cli.run({u"--no-workbook"_s, u"--years"_s, u"2026"_s, u"--dir"_s, out, u"--subjects"_s,
                           m_work.file(lists[i]), u"ФИКСТУРЫ"_s}),
                  0)
            << cli.out().toStdString() << cli.err().toStdString();
        const QStringList tables = testsupport::filesIn(out, u"data*.csv"_s);
        ASSERT_EQ(tables.size(), 1);
        rows[i] = ReadTable(QDir(out).filePath(tables.first())).rows;
    }
    EXPECT_EQ(rows[0], rows[1]);

    // The positions of the four fixture plans whose subjects hold one of the words.
    QStringList subjects;
    for (const QStringList& row : rows[0])
        subjects.append(row.value(4).trimmed());
    EXPECT_EQ(subjects, (QStringList{u"Поставка бумаги офисной"_s, u"Оказание услуг охраны"_s,
                                     u"Поставка тепловой энергиина нужды котельной № 2"_s, u"Поставка бумаги"_s,
                                     u"Оказание услуг охраны 'под ключ'"_s}))
        << subjects.join(u'|').toStdString();
}

TEST_F(CliPortal, DemoHarvestWorkbookIsTheSameUnderEveryLocale)
{
    // The demo harvest under three locales. The program takes the locale on
    // (QCoreApplication calls setlocale), so under ru_RU the C library itself
    // prints "1,5"; the workbook must not show it.
    const QStringList locales = {u"C.UTF-8"_s, u"en_US.UTF-8"_s, u"ru_RU.UTF-8"_s};
    std::vector<workbook_test::ReadBack> workbooks;
    Table table;
    for (const QString& locale : locales) {
        SCOPED_TRACE(locale.toStdString());
        const locale_t installed =
            newlocale(LC_ALL_MASK, locale.toLatin1().constData(), static_cast<locale_t>(nullptr));
        ASSERT_NE(installed, static_cast<locale_t>(nullptr)) << "not installed (scripts/setup.sh generates it)";
        freelocale(installed);
        const QString out = m_out.file(locale);
        CliRunner cli = Runner();
        cli.setEnvironment(u"LC_ALL"_s, locale);
        ASSERT_EQ(cli.run({u"--dir"_s, out, u"--no-open"_s, u"-q"_s, kDemoKey}), 0) << cli.err().toStdString();
        const QStringList tables = testsupport::filesIn(out, u"data*.csv"_s);
        const QStringList books = testsupport::filesIn(out, u"data*.xlsx"_s);
        ASSERT_EQ(tables.size(), 1);
        ASSERT_EQ(books.size(), 1);
        table = ReadTable(QDir(out).filePath(tables.first()));
        workbooks.push_back(workbook_test::ReadWorkbook(QDir(out).filePath(books.first())));
    }

    // Each price and quantity of the table, written with a decimal comma, is a
    // number cell of that value; a field left empty (plan-schedules give no
    // quantity) an empty cell. Every position has a price.
    const workbook_test::ReadBack& first = workbooks.front();
    ASSERT_FALSE(table.rows.isEmpty());
    ASSERT_EQ(first.rows.size(), static_cast<size_t>(table.rows.size()) + 1);
    int prices = 0;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        for (const int column : {9, 11}) {
            SCOPED_TRACE(testing::Message() << "row " << r + 2 << ", column " << column);
            const QString field = table.rows.at(r).value(column - 1).trimmed();
            const workbook_test::Cell& cell = first.rows[static_cast<size_t>(r) + 1][static_cast<size_t>(column - 1)];
            if (field.isEmpty() && column == 9) {
                EXPECT_EQ(cell.kind, workbook_test::Cell::Kind::Empty);
                continue;
            }
            bool parses = false;
            const double value = QString(field).replace(u',', u'.').toDouble(&parses);
            ASSERT_TRUE(parses) << field.toStdString();
            EXPECT_EQ(cell.kind, workbook_test::Cell::Kind::Number) << cell.text.toStdString();
            EXPECT_DOUBLE_EQ(cell.number, value);
            prices += column == 11 ? 1 : 0;
        }
    }
    EXPECT_EQ(prices, table.rows.size());

    // Cell for cell the same under the other locales.
    for (size_t w = 1; w < workbooks.size(); ++w) {
        SCOPED_TRACE(locales.at(static_cast<qsizetype>(w)).toStdString());
        ASSERT_EQ(workbooks[w].rows.size(), first.rows.size());
        for (size_t r = 0; r < first.rows.size(); ++r) {
            for (size_t c = 0; c < first.rows[r].size(); ++c) {
                const workbook_test::Cell& a = first.rows[r][c];
                const workbook_test::Cell& b = workbooks[w].rows[r][c];
                EXPECT_TRUE(a.kind == b.kind && a.text == b.text && a.number == b.number &&
                            a.numberFormat == b.numberFormat)
                    << "row " << r + 1 << ", column " << c + 1;
            }
        }
    }
}

// ---- Exit statuses of runs that check themselves ------------------------------------

struct StatusCase {
    const char* name;
    QString faultKind;  // empty: the plain demo harvest
    QString faultParams;
    int plain;         // exit status without --strict
    int strict;        // and with it
    QString begins;    // the summary line on standard error
    QString warnings;  // its count of warnings
};

class CliSelfCheck : public CliPortal, public testing::WithParamInterface<StatusCase> {};

TEST_P(CliSelfCheck, ExitStatusWithAndWithoutStrict)
{
    const StatusCase& c = GetParam();
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "--strict" : "plain");
        m_portal->reset();
        if (!c.faultKind.isEmpty())
            m_portal->addFault(c.faultKind, c.faultParams);
        const QString out = m_out.file(strict ? u"strict"_s : u"plain"_s);
        QStringList arguments = {u"--dir"_s, out, u"--no-workbook"_s, kDemoKey};
        if (strict)
            arguments.prepend(u"--strict"_s);
        CliRunner cli = Runner();
        EXPECT_EQ(cli.run(arguments), strict ? c.strict : c.plain)
            << cli.out().toStdString() << cli.err().toStdString();
        // The run completed however it exits; standard error ends with its summary.
        EXPECT_EQ(MessagesAfter(cli.out(), u"Сбор данных завершен"_s).size(), 1);
        const QStringList reports = testsupport::filesIn(out, u"report-*.json"_s);
        ASSERT_EQ(reports.size(), 1);
        const QString err = cli.err();
        EXPECT_TRUE(err.startsWith(u"plan-harvester-cli: "_s + c.begins)) << err.toStdString();
        EXPECT_TRUE(err.contains(c.warnings)) << err.toStdString();
        EXPECT_TRUE(
            err.endsWith(u"; report "_s + QDir::toNativeSeparators(QDir(out).filePath(reports.first())) + u"\n"_s))
            << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliSelfCheck,
    testing::Values(StatusCase{"DemoHarvest", {}, {}, 0, 0, u"completed: "_s, u" lines, no warnings;"_s},
                    // Cards without their labels: a warning per plan, no data lost.
                    StatusCase{"CardsWithoutMarkers", u"no-markers"_s, u"path=/epz/organization/view/card.html"_s, 0, 4,
                               u"completed: "_s, u" lines, 4 warnings (see the log);"_s},
                    // The first purchase plan's print form fails eleven times: its lines are lost.
                    StatusCase{"PrintFormFailingElevenTimes", u"fail"_s,
                               u"path=/epz/orderplan/purchase-plan/printForm/&count=11&status=503"_s, 4, 4,
                               u"completed, data missing: "_s, u" lines, 1 warning (see the log);"_s}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(CliPortal, PrintFormFailingElevenTimesIsNamedInTheSummary)
{
    m_portal->addFault(u"fail"_s, u"path=/epz/orderplan/purchase-plan/printForm/&count=11&status=503"_s);
    CliRunner cli = Runner();
    ASSERT_EQ(cli.run({u"--dir"_s, Out(), u"--no-workbook"_s, kDemoKey}), 4) << cli.err().toStdString();
    // The plan whose print form failed: the first print-form request's guid.
    QString guid;
    for (const testsupport::PortalRequest& request : m_portal->requests()) {
        if (request.status == 503) {
            guid = request.target.mid(request.target.indexOf(u"guid="_s) + 5);
            break;
        }
    }
    ASSERT_FALSE(guid.isEmpty());
    // Its number is the regNumber of its link, which the request log of its
    // plan page shows.
    QString number;
    for (const testsupport::PortalRequest& request : m_portal->requests()) {
        if (request.target.contains(u"common-info.html?guid="_s + guid + u"&regNumber="_s)) {
            number = request.target.mid(request.target.indexOf(u"regNumber="_s) + 10);
            break;
        }
    }
    ASSERT_FALSE(number.isEmpty());
    const QStringList warnings = MessagesAfter(cli.out(), u"Предупреждение: "_s);
    EXPECT_EQ(warnings, QStringList{u"план "_s + number +
                                    u": не загрузились за 11 попыток: печатная форма; не хватает всех позиций плана"_s})
        << cli.out().toStdString();
    EXPECT_EQ(MessagesAfter(cli.out(), u"Проверка сбора: "_s),
              QStringList{u"данные собраны не полностью, предупреждений: 1"_s});
    EXPECT_TRUE(cli.err().startsWith(u"plan-harvester-cli: completed, data missing: "_s)) << cli.err().toStdString();
    // The table holds no line of that plan.
    const QStringList tables = OutFiles(u"data*.csv"_s);
    ASSERT_EQ(tables.size(), 1);
    for (const QStringList& row : ReadTable(m_out.file(tables.first())).rows)
        EXPECT_NE(row.value(2), number);
}

}  // namespace
