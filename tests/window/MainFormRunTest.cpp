// The window with a run: Start locks the inputs and refuses a second run,
// Pause and Stop with their log lines, nothing after the run has finished, and
// closing while a run works. The run's requests go to a loopback server that
// never answers, so the run stays at work until the test cuts its connection.
#include "TestForm.h"
#include "tests/support/SilentPortal.h"

#include "harvest/run/uScraper.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"
#include "window/GradientProgressBar.h"
#include "window/MemoText.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Generous: the tests also run under sanitizers on a loaded machine.
constexpr int kTimeoutMs = 60000;

bool inputsEnabled(const window::TMainForm& f, bool enabled)
{
    for (QWidget* w : lockedInputs(f)) {
        if (w->isEnabled() != enabled)
            return false;
    }
    return true;
}

}  // namespace

class MainFormRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startLocksInputsAndRefusesSecondStart();
    void startRightAfterRunEndsTracksTheNewRun();
    void pauseTwiceLogsPauseThenResume();
    void stopOnHeldRunLogsOnlyStop();
    void closingWhileRunWorksEndsIt();

private:
    // Shows the window and starts a run whose first request hangs.
    void startHangingRun();
    // Lets the hanging request fail and waits for the run to end.
    void endRun();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<testsupport::SilentPortal> m_portal;
    std::unique_ptr<TestForm> m_form;
};

void MainFormRunTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_portal = std::make_unique<testsupport::SilentPortal>();
    QVERIFY(m_portal->isListening());
    m_form = std::make_unique<TestForm>(FormSettings(m_dir->path(), m_portal->baseUrl()));
}

void MainFormRunTest::cleanup()
{
    if (m_portal)
        m_portal->cutAll();
    m_form.reset();
    m_portal.reset();
    m_dir.reset();
}

void MainFormRunTest::startHangingRun()
{
    m_form->show();
    m_form->KeysMemo->setPlainText(u"7707083893"_s);
    QTest::mouseClick(m_form->StartButton, Qt::LeftButton);
    QVERIFY(m_form->runIsActive());
    // The run has locked the inputs and sent its first request.
    QTRY_VERIFY_WITH_TIMEOUT(inputsEnabled(*m_form, false), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_portal->connections() > 0, kTimeoutMs);
    QVERIFY(m_form->runIsActive());
}

void MainFormRunTest::endRun()
{
    m_portal->cutAll();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->runIsActive(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(inputsEnabled(*m_form, true), kTimeoutMs);
}

void MainFormRunTest::startLocksInputsAndRefusesSecondStart()
{
    m_form->show();
    QSignalSpy ended(m_form.get(), &window::TMainForm::runEnded);
    // Two presses before the run has locked the Start button: one run only.
    m_form->StartButtonClick();
    m_form->StartButtonClick();
    QCOMPARE(m_form->findChildren<harvest::TScraper*>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(inputsEnabled(*m_form, false), kTimeoutMs);
    QVERIFY(m_form->PauseButton->isEnabled());
    QVERIFY(m_form->StopButton->isEnabled());
    QVERIFY(m_form->LogsMemo->isEnabled());
    QVERIFY(testsupport::isStampedMessage(logLines(*m_form).at(0), u"Начинаем работу."_s));

    // A press while the run works (the button is disabled, but the handler is
    // reached directly) changes nothing either.
    const QString log = window::memo::text(*m_form->LogsMemo);
    m_form->StartButtonClick();
    QCOMPARE(m_form->findChildren<harvest::TScraper*>().size(), 1);
    QVERIFY(window::memo::text(*m_form->LogsMemo).startsWith(log));

    endRun();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kTimeoutMs);
    const QStringList lines = logLines(*m_form);
    // The failed search page is reported; the run still completes.
    QCOMPARE(testsupport::countStampedMessages(lines, u"Сбор данных завершен"_s), 1);
    QVERIFY(lines.last().contains(u"Работа завершена, лог записан в log-"_s));
    // The run released itself.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->findChildren<harvest::TScraper*>().isEmpty(), kTimeoutMs);
}

void MainFormRunTest::startRightAfterRunEndsTracksTheNewRun()
{
    startHangingRun();
    QSignalSpy ended(m_form.get(), &window::TMainForm::runEnded);
    endRun();
    // Start again at once: the first run's finished() may still be on its way,
    // and must not end the second run in the window's eyes.
    m_portal->holdAgain();
    const int connections = m_portal->connections();
    // The first run's end is reported while it is the current run, or not at
    // all once the second has replaced it; either way it never counts for the
    // second run.
    const qsizetype endedBefore = ended.size();
    QVERIFY(endedBefore <= 1);
    m_form->StartButtonClick();
    QVERIFY(m_form->runIsActive());
    // Waiting here processes events: a queued end of the first run arrives now.
    QTRY_VERIFY_WITH_TIMEOUT(m_portal->connections() > connections, kTimeoutMs);
    QTest::qWait(50);
    QVERIFY(m_form->runIsActive());
    QVERIFY(inputsEnabled(*m_form, false));
    QCOMPARE(ended.size(), endedBefore);
    m_portal->cutAll();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->runIsActive(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), endedBefore + 1, kTimeoutMs);
}

void MainFormRunTest::pauseTwiceLogsPauseThenResume()
{
    startHangingRun();
    QTest::mouseClick(m_form->PauseButton, Qt::LeftButton);
    QVERIFY(testsupport::isStampedMessage(logLines(*m_form).last(), u"Включаем паузу"_s));
    QTest::mouseClick(m_form->PauseButton, Qt::LeftButton);
    QVERIFY(testsupport::isStampedMessage(logLines(*m_form).last(), u"Отключаем паузу, продолжаем работу"_s));
    QCOMPARE(m_form->PauseButton->text(), u"пауза"_s);

    // Released, the run goes on to its end.
    endRun();
    QCOMPARE(testsupport::countStampedMessages(logLines(*m_form), u"Сбор данных завершен"_s), 1);
}

void MainFormRunTest::stopOnHeldRunLogsOnlyStop()
{
    startHangingRun();
    m_form->ProgressBar->setRange(10);
    m_form->ProgressBar->setPosition(5);
    QTest::mouseClick(m_form->PauseButton, Qt::LeftButton);
    const int before = static_cast<int>(logLines(*m_form).size());
    QTest::mouseClick(m_form->StopButton, Qt::LeftButton);
    QStringList lines = logLines(*m_form);
    QCOMPARE(lines.size(), before + 1);
    QVERIFY(testsupport::isStampedMessage(lines.last(), u"Останавливаем работу"_s));
    QCOMPARE(testsupport::countStampedMessages(lines, u"Отключаем паузу, продолжаем работу"_s), 0);
    QCOMPARE(m_form->ProgressBar->position(), 0);

    // The request returns, the run sees the flag and ends without success.
    endRun();
    lines = logLines(*m_form);
    QCOMPARE(testsupport::countStampedMessages(lines, u"Сбор данных завершен"_s), 0);
    const QRegularExpressionMatch saved = QRegularExpression(testsupport::russianStampPattern() +
                                                             u"Работа завершена, лог записан в (log-(-?\\d+)\\.txt)$"_s)
                                              .match(lines.last());
    QVERIFY2(saved.hasMatch(), qPrintable(lines.last()));
    QVERIFY(QFile::exists(m_dir->filePath(saved.captured(1))));

    // Pause and Stop after the run has finished do nothing.
    const QString log = window::memo::text(*m_form->LogsMemo);
    m_form->ProgressBar->setPosition(3);
    QTest::mouseClick(m_form->PauseButton, Qt::LeftButton);
    QTest::mouseClick(m_form->StopButton, Qt::LeftButton);
    QCOMPARE(window::memo::text(*m_form->LogsMemo), log);
    QCOMPARE(m_form->ProgressBar->position(), 3);
    // Also once the run has released itself.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->findChildren<harvest::TScraper*>().isEmpty(), kTimeoutMs);
    QTest::mouseClick(m_form->PauseButton, Qt::LeftButton);
    QTest::mouseClick(m_form->StopButton, Qt::LeftButton);
    QCOMPARE(window::memo::text(*m_form->LogsMemo), log);
}

void MainFormRunTest::closingWhileRunWorksEndsIt()
{
    startHangingRun();
    // The request in flight would hang for two minutes; closing cuts it short.
    // The window stays until the run's end reaches it through its own event
    // loop, then closes.
    QSignalSpy ended(m_form.get(), &window::TMainForm::runEnded);
    m_form->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), kTimeoutMs);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_form->runIsActive());
    QVERIFY(m_form->findChildren<harvest::TScraper*>().isEmpty());
    // The key lists were written, the run's cleanup saved its log and closed
    // the positions table.
    QFile keys(m_dir->filePath(u"keys.txt"_s));
    QVERIFY(keys.open(QIODevice::ReadOnly));
    QCOMPARE(keys.readAll(), QByteArray("7707083893"));
    QCOMPARE(QDir(m_dir->path()).entryList({u"log-*.txt"_s}, QDir::Files).size(), 1);
    QCOMPARE(QDir(m_dir->path()).entryList({u"data*.csv"_s}, QDir::Files).size(), 1);
}

QTEST_MAIN(MainFormRunTest)
#include "MainFormRunTest.moc"
