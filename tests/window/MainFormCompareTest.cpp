// The window compares every completed harvest with the last harvest of its key
// list in its folder: two harvests of the demo portal's fixture plans, one
// price changed and one position added between them.
#include "TestForm.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookTestSupport.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTimeoutMs = 120000;

// A position of its own for the purchase plan 2299000011, in the section of works.
const QString kAddedRow =
    u"<tr><td>9</td><td>62.01</td><td>62.01.11.000</td><td>Поставка лицензий</td><td>Согласно заданию</td>"
    u"<td>796</td><td>Штука</td><td>10</td><td>76401000000</td><td>Забайкальский край</td>"
    u"<td>90 000.00 Российский рубль</td><td>05.2026</td><td>12.2026</td><td>Запрос предложений</td></tr>"_s;

// Replaces the one occurrence of text in a file.
bool edit(const QString& path, const QString& text, const QString& replacement)
{
    QString content = QString::fromUtf8(testsupport::readFile(path));
    if (content.count(text) != 1)
        return false;
    content.replace(text, replacement);
    return testsupport::writeFile(path, content.toUtf8());
}

// Harvests the fixture plans of 2026 from a window of its own into folder;
// the log box's lines.
QStringList harvestFixtures(const testsupport::DemoPortal& portal, const QString& folder)
{
    TestForm form(testsupport::portalRunSettings(portal, folder));
    form.show();
    form.KeysMemo->setPlainText(u"ФИКСТУРЫ"_s);
    form.YearFromSpinEdit->setValue(2026);
    form.YearToSpinEdit->setValue(2026);
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    if (!QTest::qWaitFor([&form] { return !form.runIsActive(); }, kTimeoutMs))
        return {};
    return logLines(form);
}

}  // namespace

class MainFormCompareTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyHarvestIsComparedWithTheLastOfItsKeyList();
};

void MainFormCompareTest::everyHarvestIsComparedWithTheLastOfItsKeyList()
{
    testsupport::TempFolder fixtures;
    testsupport::TempFolder folder;
    QVERIFY(testsupport::copyFixturePlans(QStringLiteral(PH_DEMO_FIXTURES_DIR), fixtures.path()));
    const QStringList switches = {u"--no-builtin-fixtures"_s, u"--fixtures"_s, fixtures.path(), u"--port"_s};
    auto portal = std::make_unique<testsupport::DemoPortal>(switches + QStringList{u"0"_s});

    // The first harvest: nothing to compare with, one line says so.
    QStringList lines = harvestFixtures(*portal, folder.path());
    QVERIFY2(!lines.isEmpty(), "the first harvest did not end");
    const QString noLast =
        u"Сравнение: в папке нет прошлого завершённого сбора с теми же ключевыми фразами и фильтрами"_s;
    QCOMPARE(testsupport::countStampedMessages(lines, noLast), 1);
    QVERIFY(testsupport::filesIn(folder.path(), u"changes-*"_s).isEmpty());
    const QStringList firstTables = testsupport::filesIn(folder.path(), u"data*.csv"_s);
    QCOMPARE(firstTables.size(), 1);

    // One price changed, one position added; the portal anew on the same port.
    const QString printForm = fixtures.file(u"pp-merged-cells/print-form.html"_s);
    QVERIFY(edit(printForm, u"<td>1 234 567.89 Российский рубль</td>"_s, u"<td>1 300 000.00 Российский рубль</td>"_s));
    QVERIFY(edit(printForm, u"<tr><td colspan=\"14\"><b>Работы и услуги</b></td></tr>"_s,
                 u"<tr><td colspan=\"14\"><b>Работы и услуги</b></td></tr>\n"_s + kAddedRow));
    const int port = portal->port();
    portal.reset();
    portal = std::make_unique<testsupport::DemoPortal>(switches + QStringList{QString::number(port)});

    // The second harvest names the first table; 18 lines before, 19 after.
    lines = harvestFixtures(*portal, folder.path());
    QVERIFY2(!lines.isEmpty(), "the second harvest did not end");
    QCOMPARE(testsupport::countStampedMessages(lines, noLast), 0);
    const QStringList changes = testsupport::filesIn(folder.path(), u"changes-*.csv"_s);
    QCOMPARE(changes.size(), 1);
    const QString expected = u"Сравнение с таблицей "_s + QDir::toNativeSeparators(folder.file(firstTables.first())) +
                             u": добавлено 1, удалено 0, изменено 1, без изменений 17; изменения записаны в файл "_s +
                             folder.file(changes.first());
    QCOMPARE(testsupport::countStampedMessages(lines, expected), 1);

    const QList<QByteArray> changeLines = testsupport::tableLines(folder.file(changes.first()));
    QCOMPARE(changeLines.size(), 3);  // the header, the changed line, the added line
    QVERIFY(changeLines.at(1).startsWith("\"изменена\";"));
    QVERIFY(changeLines.at(2).startsWith("\"добавлена\";") && changeLines.at(2).contains("\"62.01.11.000\""));

    // The second table's workbook: its table, then "Изменения" with the same two rows.
    QStringList tables = testsupport::filesIn(folder.path(), u"data*.csv"_s);
    tables.removeAll(firstTables.first());
    QCOMPARE(tables.size(), 1);
    QString workbook = tables.first();
    workbook.replace(u".csv"_s, u".xlsx"_s);
    const workbook_test::ReadBack sheet = workbook_test::ReadWorkbook(folder.file(workbook), 1);
    QCOMPARE(sheet.sheets, (QStringList{u"Sheet1"_s, u"Изменения"_s}));
    QCOMPARE(sheet.maxRow, 3);
    QCOMPARE(sheet.rows.at(1).at(0).text, u"изменена"_s);
    QCOMPARE(sheet.rows.at(2).at(0).text, u"добавлена"_s);
}

QTEST_MAIN(MainFormCompareTest)
#include "MainFormCompareTest.moc"
