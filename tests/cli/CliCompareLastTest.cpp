// plan-harvester-cli --compare-last: each harvest of the demo portal compared
// with the last harvest of its key list in the same folder, while the fixture
// plans change between the runs.

#include "CliRunner.h"
#include "EditablePortalHarvest.h"

#include "tests/support/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString kNoLastHarvest = u"в папке нет прошлого завершённого сбора с теми же ключевыми фразами и фильтрами"_s;
// The print form of the fixture plan pp-upper-case-markup (3 lines).
const QString kUpperCasePrintForm = u"path=/epz/orderplan/purchase-plan/printForm/&contains=0c9e8d7f"_s;

// A position of its own for the purchase plan 2299000011, in the section of works.
const QString kAddedRow =
    u"<tr><td>9</td><td>62.01</td><td>62.01.11.000</td><td>Поставка лицензий</td><td>Согласно заданию</td>"
    u"<td>796</td><td>Штука</td><td>10</td><td>76401000000</td><td>Забайкальский край</td>"
    u"<td>90 000.00 Российский рубль</td><td>05.2026</td><td>12.2026</td><td>Запрос предложений</td></tr>"_s;

struct HarvestRun {
    int status = -1;
    QString out;
    QString table;  // absolute
    QJsonObject report;
};

class CliCompareLast : public EditablePortalHarvest {
protected:
    // A harvest with --compare-last and more; its table and report are the
    // ones that were not in the folder before.
    HarvestRun HarvestLast(const QStringList& more)
    {
        const QStringList reportsBefore = testsupport::filesIn(m_out.path(), u"report-*.json"_s);
        CliRunner cli(m_work.path(), m_portal->baseUrl());
        HarvestRun run;
        run.status = Harvest(QStringList{u"--compare-last"_s, u"--no-workbook"_s} + more, cli);
        run.out = cli.out();
        QStringList reports = testsupport::filesIn(m_out.path(), u"report-*.json"_s);
        for (const QString& name : reportsBefore)
            reports.removeAll(name);
        EXPECT_EQ(reports.size(), 1) << run.out.toStdString() << cli.err().toStdString();
        if (reports.size() == 1) {
            run.report = QJsonDocument::fromJson(testsupport::readFile(m_out.file(reports.first()))).object();
            run.table = m_out.file(run.report[u"inputs"_s][u"table"_s].toString());
        }
        return run;
    }

    // The log's comparison line after "Сравнение с таблицей <old>: ", for a
    // comparison with old whose changes file is the only new one.
    static QString ComparedLine(const HarvestRun& run, const QString& old)
    {
        const QString changes = run.report[u"comparison"_s][u"changesFile"_s].toString();
        const QStringList lines = MessagesAfter(run.out, u"Сравнение с таблицей "_s + old + u": "_s);
        EXPECT_EQ(lines.size(), 1) << run.out.toStdString();
        QString line = lines.value(0);
        line.replace(QDir::toNativeSeparators(QFileInfo(run.table).absolutePath()) + u"/"_s + changes, u"<changes>"_s);
        return line;
    }
};

TEST_F(CliCompareLast, ComparesWithTheLastCompleteHarvestOfTheSameKeyList)
{
    // 1. Nothing to compare with: one line says so, the run is as ever.
    const HarvestRun first = HarvestLast({});
    ASSERT_EQ(first.status, 0) << first.out.toStdString();
    EXPECT_EQ(MessagesAfter(first.out, u"Сравнение: "_s), QStringList{kNoLastHarvest});
    EXPECT_TRUE(first.report[u"comparison"_s].isNull());
    EXPECT_TRUE(testsupport::filesIn(m_out.path(), u"changes-*.csv"_s).isEmpty());

    // 2. One price changed, one position added: 18 lines before, 19 after.
    const int port = m_portal->port();
    Edit(u"pp-merged-cells/print-form.html"_s, u"<td>1 234 567.89 Российский рубль</td>"_s,
         u"<td>1 300 000.00 Российский рубль</td>"_s);
    Edit(u"pp-merged-cells/print-form.html"_s, u"<tr><td colspan=\"14\"><b>Работы и услуги</b></td></tr>"_s,
         u"<tr><td colspan=\"14\"><b>Работы и услуги</b></td></tr>\n"_s + kAddedRow);
    StartPortal(port);
    const HarvestRun second = HarvestLast({});
    ASSERT_EQ(second.status, 0) << second.out.toStdString();
    EXPECT_EQ(ComparedLine(second, first.table),
              u"добавлено 1, удалено 0, изменено 1, без изменений 17; изменения записаны в файл <changes>"_s);
    const QString changesFile = second.report[u"comparison"_s][u"changesFile"_s].toString();
    const QList<QByteArray> changeLines = testsupport::tableLines(m_out.file(changesFile));
    ASSERT_EQ(changeLines.size(), 3);  // the header, then the changed and the added line
    EXPECT_TRUE(changeLines.at(1).startsWith("\"изменена\";\"Начальная максимальная цена")) << changeLines.at(1).data();
    EXPECT_TRUE(changeLines.at(2).startsWith("\"добавлена\";\"\";")) << changeLines.at(2).data();
    EXPECT_TRUE(changeLines.at(2).contains("\"62.01.11.000\"")) << changeLines.at(2).data();
    const QJsonObject expectedComparison{{u"oldTable"_s, first.table},
                                         {u"changesFile"_s, changesFile},
                                         {u"added"_s, 1},
                                         {u"removed"_s, 0},
                                         {u"changed"_s, 1},
                                         {u"unchanged"_s, 17},
                                         {u"plansNotCompared"_s, 0},
                                         {u"linesNotCompared"_s, 0}};
    EXPECT_EQ(second.report[u"comparison"_s].toObject(), expectedComparison);

    // 3. Other filters, another key list: no last harvest of theirs.
    for (const QStringList& other : {QStringList{u"--no-44fz"_s}, QStringList{u"9900000011"_s}}) {
        const HarvestRun run = HarvestLast(other);
        EXPECT_EQ(run.status, 0) << run.out.toStdString();
        EXPECT_EQ(MessagesAfter(run.out, u"Сравнение: "_s), QStringList{kNoLastHarvest})
            << other.join(u' ').toStdString();
        EXPECT_TRUE(MessagesAfter(run.out, u"Сравнение с таблицей "_s).isEmpty()) << run.out.toStdString();
    }

    // 4. A print form lost for good: compared with the second harvest, the
    // lost plan's 3 positions are not taken for removals.
    m_portal->addFault(u"fail"_s, kUpperCasePrintForm);
    const HarvestRun lossy = HarvestLast({});
    EXPECT_EQ(lossy.status, 4) << lossy.out.toStdString();
    EXPECT_EQ(ComparedLine(lossy, second.table),
              u"добавлено 0, удалено 0, изменено 0, без изменений 16; изменения записаны в файл <changes>; позиции "
              u"планов с недостающими данными не сравнивались: планов 1, строк 3"_s);
    EXPECT_EQ(lossy.report[u"comparison"_s][u"removed"_s].toInt(), 0);
    EXPECT_EQ(lossy.report[u"comparison"_s][u"plansNotCompared"_s].toInt(), 1);
    EXPECT_EQ(lossy.report[u"comparison"_s][u"linesNotCompared"_s].toInt(), 3);

    // 5. The run with data missing is never the last harvest: the second one still is.
    m_portal->reset();
    const HarvestRun whole = HarvestLast({});
    ASSERT_EQ(whole.status, 0) << whole.out.toStdString();
    EXPECT_EQ(ComparedLine(whole, second.table),
              u"добавлено 0, удалено 0, изменено 0, без изменений 19; изменения записаны в файл <changes>"_s);

    // 6. Nor is a stopped run (Ctrl+C while the second plan's print form is held).
    m_portal->addFault(u"stall"_s, kUpperCasePrintForm + u"&seconds=4"_s);
    {
        CliRunner stopped = portalRunner(m_work.path(), *m_portal);
        ASSERT_TRUE(stopped.start({u"--years"_s, u"2026"_s, u"--dir"_s, m_out.path(), u"--no-open"_s,
                                   u"--compare-last"_s, u"--no-workbook"_s, u"ФИКСТУРЫ"_s}));
        ASSERT_TRUE(stopped.waitForOutput(u"viewXml.html?guid=0c9e8d7f"_s)) << stopped.out().toStdString();
        stopped.signal(SIGINT);
        ASSERT_TRUE(stopped.finish());
        EXPECT_EQ(stopped.exitCode(), 130) << stopped.out().toStdString();
        EXPECT_TRUE(LinesHolding(stopped.out(), u"Сравнение"_s).isEmpty()) << stopped.out().toStdString();
    }
    m_portal->reset();
    const HarvestRun afterStop = HarvestLast({});
    ASSERT_EQ(afterStop.status, 0) << afterStop.out.toStdString();
    EXPECT_EQ(ComparedLine(afterStop, whole.table),
              u"добавлено 0, удалено 0, изменено 0, без изменений 19; изменения записаны в файл <changes>"_s);
}

}  // namespace
