// Whole runs from the window against the demo portal: Start to the saved log
// with the inputs locked throughout, and closing the window in the middle of
// the plan walk.
#include "TestForm.h"

#include "harvest/run/uScraper.h"
#include "platform/SystemCodePage.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"
#include "window/GradientProgressBar.h"
#include "window/MemoText.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Generous: the tests also run under sanitizers on a loaded machine.
constexpr int kTimeoutMs = 120000;

QString lastLine(const window::TMainForm& form)
{
    const QStringList lines = logLines(form);
    return lines.isEmpty() ? QString() : lines.last();
}

int indexOfMatch(const QStringList& lines, const QString& messagePattern, int from = 0)
{
    for (int i = from; i < lines.size(); ++i) {
        if (testsupport::isStampedMatch(lines.at(i), messagePattern))
            return i;
    }
    return -1;
}

// 1: all enabled, 0: all disabled, -1: mixed.
int inputsState(const window::TMainForm& f)
{
    int enabled = 0;
    const QList<QWidget*> inputs = lockedInputs(f);
    for (QWidget* w : inputs)
        enabled += w->isEnabled() ? 1 : 0;
    if (enabled == inputs.size())
        return 1;
    return enabled == 0 ? 0 : -1;
}

}  // namespace

class MainFormPortalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeRunFromStartToSavedLog();
    void closingMidWalkKeepsTheTable();
    void unfinishedRunOfTheSameKeysIsOfferedAndContinued();
};

void MainFormPortalTest::wholeRunFromStartToSavedLog()
{
    testsupport::DemoPortal portal;
    testsupport::TempFolder folder;
    // Each change of the log, with the state of the inputs at that moment.
    QList<QPair<QString, int>> changes;
    TestForm form(testsupport::portalRunSettings(portal, folder.path()));
    form.show();
    QCOMPARE(window::memo::text(*form.KeysMemo), u"7530000048"_s);

    const QMetaObject::Connection watch = connect(form.LogsMemo, &QPlainTextEdit::textChanged, &form, [&] {
        changes.append({lastLine(form), inputsState(form)});
    });
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QVERIFY(form.runIsActive());
    QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
    disconnect(watch);
    QCOMPARE(inputsState(form), 1);

    // The log, step by step.
    const QStringList lines = logLines(form);
    QVERIFY2(testsupport::isStampedMatch(lines.first(), u"Начинаем работу\\."_s), qPrintable(lines.join(u'\n')));
    const int launch = indexOfMatch(lines, u"Запускаем выгрузку данных по списку ключевых фраз"_s);
    const int table = indexOfMatch(lines, u"Данные будут записываться в файл .*data-?\\d+\\.csv"_s, launch);
    const int search = indexOfMatch(
        lines, u"Загружаем ссылку "_s + QRegularExpression::escape(portal.baseUrl()) + u"/epz/orderplan/search/.*"_s,
        table);
    const int walk = indexOfMatch(lines, u"Начинаем обходить список планов"_s, search);
    const int plan = indexOfMatch(
        lines, u"Загружаем "_s + QRegularExpression::escape(portal.baseUrl()) + u"/.*(guid=|plan-number=).*"_s, walk);
    const int walked = indexOfMatch(lines, u"Обход планов по ключевой фразе <7530000048> завершён\\."_s, plan);
    const int done = indexOfMatch(lines, u"Сбор данных завершен"_s, walked);
    QVERIFY2(launch > 0 && table > launch && search > table && walk > search && plan > walk && walked > plan &&
                 done > walked,
             qPrintable(lines.join(u'\n')));
    QCOMPARE(indexOfMatch(lines, u"Ошибка: .*"_s), -1);
    const QRegularExpressionMatch saved = QRegularExpression(testsupport::russianStampPattern() +
                                                             u"Работа завершена, лог записан в (log-(-?\\d+)\\.txt)$"_s)
                                              .match(lines.last());
    QVERIFY2(saved.hasMatch(), qPrintable(lines.last()));

    // The inputs were locked from the run's first report after "Начинаем работу."
    // through the saved-log line, and unlocked only after it.
    int first = -1;
    for (int i = 0; i < changes.size(); ++i) {
        if (testsupport::isStampedMatch(changes.at(i).first, u"Начинаем работу\\."_s)) {
            first = i;
            break;
        }
    }
    QVERIFY(first >= 0);
    QVERIFY(changes.size() > first + 5);
    for (int i = first + 1; i < changes.size(); ++i)
        QVERIFY2(changes.at(i).second == 0, qPrintable(changes.at(i).first));
    QCOMPARE(changes.last().first, lines.last());

    // The saved log holds the log box's lines, CR LF after each, in the 8-bit
    // code page without a byte-order mark.
    const QByteArray logBytes = testsupport::readFile(folder.file(saved.captured(1)));
    QVERIFY(!logBytes.startsWith("\xEF\xBB\xBF"));
    QString logText = platform::fromSystemCodePage(logBytes);
    QVERIFY(logText.endsWith(u"\r\n"_s));
    logText.chop(2);
    QCOMPARE(logText.split(u"\r\n"_s), lines);

    // The positions table and the workbook are beside it.
    const QStringList tables = testsupport::filesIn(folder.path(), u"data*.csv"_s);
    QCOMPARE(tables.size(), 1);
    QVERIFY(testsupport::tableLines(folder.file(tables.first())).size() > 1);
    QCOMPARE(testsupport::filesIn(folder.path(), u"data*.xlsx"_s).size(), 1);

    // The bar is back at 0, its hint tells where it stood.
    QCOMPARE(form.ProgressBar->position(), 0);
    QVERIFY(QRegularExpression(u"^\\d+ из \\d+, осталось \\d+$"_s).match(form.ProgressBar->toolTip()).hasMatch());

    // The next Start works again (and finds the same plans).
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QVERIFY(form.runIsActive());
    QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
    QVERIFY2(indexOfMatch(logLines(form), u"Сбор данных завершен"_s) > 0, qPrintable(logLines(form).join(u'\n')));
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::filesIn(folder.path(), u"log-*.txt"_s).size(), 2, kTimeoutMs);
}

void MainFormPortalTest::closingMidWalkKeepsTheTable()
{
    testsupport::DemoPortal portal;
    testsupport::TempFolder complete;
    QList<QByteArray> allLines;
    QString lastPlanId;
    {
        // A whole run first, to learn the plan walk's order and its table.
        TestForm form(testsupport::portalRunSettings(portal, complete.path()));
        form.show();
        QTest::mouseClick(form.StartButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
        const QRegularExpression planPage(testsupport::russianStampPattern() +
                                          u"Загружаем .*(?:guid|plan-number)=([^&]+).*$"_s);
        for (const QString& line : logLines(form)) {
            const QRegularExpressionMatch m = planPage.match(line);
            if (m.hasMatch())
                lastPlanId = m.captured(1);
        }
        const QStringList tables = testsupport::filesIn(complete.path(), u"data*.csv"_s);
        QCOMPARE(tables.size(), 1);
        allLines = testsupport::tableLines(complete.file(tables.first()));
    }
    QVERIFY(!lastPlanId.isEmpty());
    QVERIFY(allLines.size() > 2);

    // Now the last plan's pages stall; close the window while the run waits on them.
    portal.addFault(u"stall"_s, u"contains="_s + lastPlanId + u"&seconds=600"_s);
    testsupport::TempFolder cut;
    TestForm form(testsupport::portalRunSettings(portal, cut.path()));
    form.show();
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(lastLine(form).contains(lastPlanId), kTimeoutMs);
    QVERIFY(form.runIsActive());

    form.close();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kTimeoutMs);
    QVERIFY(!form.runIsActive());
    QVERIFY(form.alerts.isEmpty());
    QCOMPARE(testsupport::readFile(cut.file(u"keys.txt"_s)), QByteArray("7530000048"));
    QCOMPARE(testsupport::filesIn(cut.path(), u"log-*.txt"_s).size(), 1);
    QCOMPARE(testsupport::filesIn(cut.path(), u"data*.xlsx"_s).size(), 0);

    // The table holds, whole, every line the earlier plans gave.
    const QStringList tables = testsupport::filesIn(cut.path(), u"data*.csv"_s);
    QCOMPARE(tables.size(), 1);
    const QList<QByteArray> kept = testsupport::tableLines(cut.file(tables.first()));
    QVERIFY(kept.size() > 1);
    QVERIFY(kept.size() < allLines.size());
    QCOMPARE(kept, allLines.mid(0, kept.size()));
}

void MainFormPortalTest::unfinishedRunOfTheSameKeysIsOfferedAndContinued()
{
    testsupport::DemoPortal portal;
    testsupport::TempFolder complete;
    QByteArray whole;
    QString lastPlanId;
    {
        // A whole run, to learn its table and the last plan of its walk.
        TestForm form(testsupport::portalRunSettings(portal, complete.path()));
        form.show();
        QTest::mouseClick(form.StartButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
        QVERIFY(form.questions.isEmpty());
        const QRegularExpression planPage(testsupport::russianStampPattern() +
                                          u"Загружаем .*(?:guid|plan-number)=([^&]+).*$"_s);
        for (const QString& line : logLines(form)) {
            const QRegularExpressionMatch m = planPage.match(line);
            if (m.hasMatch())
                lastPlanId = m.captured(1);
        }
        whole = testsupport::readFile(complete.file(testsupport::filesIn(complete.path(), u"data*.csv"_s).first()));
    }

    // A run closed in the middle of its walk leaves an unfinished run.
    testsupport::TempFolder folder;
    QString unfinished;
    {
        portal.addFault(u"stall"_s, u"contains="_s + lastPlanId + u"&seconds=600"_s);
        TestForm form(testsupport::portalRunSettings(portal, folder.path()));
        form.show();
        QTest::mouseClick(form.StartButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(lastLine(form).contains(lastPlanId), kTimeoutMs);
        form.close();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kTimeoutMs);
        unfinished = folder.file(testsupport::filesIn(folder.path(), u"data*.csv"_s).first());
        portal.reset();
    }
    const QByteArray cut = testsupport::readFile(unfinished);
    QVERIFY(cut.size() < whole.size());

    TestForm form(testsupport::portalRunSettings(portal, folder.path()));
    form.show();
    // Another key list: nothing to continue, a new run.
    form.KeysMemo->setPlainText(u"7707083893"_s);
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
    QVERIFY(form.questions.isEmpty());
    QCOMPARE(testsupport::filesIn(folder.path(), u"data*.csv"_s).size(), 2);

    // The same key list: the question; "Нет" starts a new run and leaves the
    // unfinished one as it was.
    form.KeysMemo->setPlainText(u"7530000048"_s);
    form.resumeAnswer = false;
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
    QCOMPARE(form.questions.size(), 1);
    QVERIFY2(form.questions.first().contains(QFileInfo(unfinished).fileName()), qPrintable(form.questions.first()));
    QCOMPARE(testsupport::filesIn(folder.path(), u"data*.csv"_s).size(), 3);
    QCOMPARE(testsupport::readFile(unfinished), cut);

    // Asked again, "Да" continues that run to the table of an uninterrupted run.
    form.resumeAnswer = true;
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
    QCOMPARE(form.questions.size(), 2);
    QCOMPARE(testsupport::filesIn(folder.path(), u"data*.csv"_s).size(), 3);
    QCOMPARE(testsupport::readFile(unfinished), whole);
    QVERIFY2(indexOfMatch(logLines(form), u"Продолжаем прерванный сбор с ключевой фразы <7530000048>.*"_s) > 0,
             qPrintable(logLines(form).join(u'\n')));

    // The continued run completed: nothing is offered any more.
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.runIsActive(), kTimeoutMs);
    QCOMPARE(form.questions.size(), 2);
}

QTEST_MAIN(MainFormPortalTest)
#include "MainFormPortalTest.moc"
