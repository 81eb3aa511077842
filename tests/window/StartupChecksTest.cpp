// The start-up checks on the program's folder path.
#include "window/StartupChecks.h"

#include <QTest>

using namespace Qt::StringLiterals;
using window::startup::Problem;

// Lets Problem serve as a column type: addColumn and QFETCH carry each value through Qt's metatype
// system.
Q_DECLARE_METATYPE(window::startup::Problem)

class StartupChecksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two slots by name: the one ending in _data fills the table, then
    // firstFailingCheckWins runs once per row.
    void firstFailingCheckWins_data();
    void firstFailingCheckWins();
    void messagesAreTheOperatorsTexts();
};

void StartupChecksTest::firstFailingCheckWins_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<Problem>("expected");

    QTest::newRow("plain folder") << u"C:\\Programs\\harvester\\"_s << true << Problem::None;
    QTest::newRow("plain unix folder") << u"/opt/plan-harvester/"_s << true << Problem::None;
    QTest::newRow("Rar$ in path") << u"C:\\Users\\ivan\\AppData\\Local\\Rar$EXa0.123\\"_s << true
                                  << Problem::InsideArchive;
    // This path meets two conditions, "Rar$" and "\Temp\", so the row pins the order of the checks
    // and not just their outcome.
    QTest::newRow("Rar$ wins over Temp") << u"C:\\Users\\ivan\\AppData\\Local\\Temp\\Rar$EXa0.123\\"_s << true
                                         << Problem::InsideArchive;
    QTest::newRow("Rar$ wins over missing TLS") << u"/home/ivan/Rar$EX01/"_s << false << Problem::InsideArchive;
    // The archive mark is matched by exact case, unlike the folder name Temp, which the rows
    // further down expect in any case.
    QTest::newRow("rar$ in lower case is no archive") << u"C:\\rar$x\\"_s << true << Problem::None;
    QTest::newRow("RAR$ in capitals is no archive") << u"C:\\RAR$x\\"_s << true << Problem::None;
    QTest::newRow("Temp folder") << u"C:\\Users\\ivan\\AppData\\Local\\Temp\\7zO1\\"_s << true << Problem::TempFolder;
    QTest::newRow("TEMP in capitals") << u"C:\\TEMP\\harvester\\"_s << true << Problem::TempFolder;
    QTest::newRow("temp in lower case") << u"D:\\temp\\"_s << true << Problem::TempFolder;
    QTest::newRow("Temp as the last folder") << u"C:\\Temp\\"_s << true << Problem::TempFolder;
    // Passes only because check() turns '/' into '\' first: the path is searched as
    // "\home\ivan\Temp\harvester\".
    QTest::newRow("Temp with forward slashes") << u"/home/ivan/Temp/harvester/"_s << true << Problem::TempFolder;
    QTest::newRow("Temp between mixed separators") << u"/mnt/c\\TeMp/x/"_s << true << Problem::TempFolder;
    QTest::newRow("Temp wins over missing TLS") << u"/var/TEMP/"_s << false << Problem::TempFolder;
    // "\Templates\" does hold "\Temp", but an 'l' follows where the search needs a separator.
    QTest::newRow("Temp inside a longer name") << u"C:\\Templates\\harvester\\"_s << true << Problem::None;
    QTest::newRow("MyTemp is not Temp") << u"C:\\MyTemp\\"_s << true << Problem::None;
    // The search needs a separator on both sides, so a caller has to pass the folder with its
    // trailing one, or a last folder named Temp goes unnoticed.
    QTest::newRow("Temp without a separator after it") << u"C:\\Temp"_s << true << Problem::None;
    QTest::newRow("tmp is not Temp") << u"/tmp/harvester/"_s << true << Problem::None;
    QTest::newRow("TLS library missing") << u"C:\\Programs\\harvester\\"_s << false << Problem::TlsMissing;
}

void StartupChecksTest::firstFailingCheckWins()
{
    QFETCH(QString, folder);
    QFETCH(bool, tls);
    QFETCH(Problem, expected);
    QCOMPARE(window::startup::check(folder, tls), expected);
}

void StartupChecksTest::messagesAreTheOperatorsTexts()
{
    // Typed out again instead of being taken from the code under test, so that a change to the
    // wording there fails here.
    const QString hint =
        u"Для корректной работы программы извлеките файлы программы из архива в отдельную папку. Это можно "
        u"сделать, кликнув правой кнопкой мыши на архиве и выбрав пункт меню \"Извлечь все\""_s;
    QCOMPARE(window::startup::caption(), u"Внимание!"_s);
    // No problem means an empty text, without the hint that ends the other messages.
    QCOMPARE(window::startup::message(Problem::None), QString());
    QCOMPARE(window::startup::message(Problem::InsideArchive), u"Вы запустили программу изнутри архива!\r\n"_s + hint);
    QCOMPARE(window::startup::message(Problem::TempFolder),
             u"Программа запущена из временной папки!\r\nСкорее всего, Вы запустили программу изнутри "
             u"архива.\r\n"_s +
                 hint);
    QCOMPARE(window::startup::message(Problem::TlsMissing),
             u"Программа не обнаружила необходимые для работы файлы!\r\nВероятно, Вы запустили программу изнутри "
             u"архива!\r\n"_s +
                 hint);
}

// No application object is created: the checks work on strings alone and need neither an event
// loop nor a display.
QTEST_APPLESS_MAIN(StartupChecksTest)
#include "StartupChecksTest.moc"
