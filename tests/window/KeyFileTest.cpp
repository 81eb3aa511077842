// Key files: reading and replacing files in the encoding they were read in;
// and how a text box's text is seen as lines. (The encodings themselves are
// tested with platform's text decoding.)
#include "tests/support/Files.h"
#include "window/KeyFile.h"
#include "window/MemoText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using window::keyfile::Encoding;

namespace {

// Taking unsigned char lets values above 0x7F, such as 0xFF, stand in the braces without a
// narrowing error where char is signed.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (unsigned char v : values)
        out.append(static_cast<char>(v));
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, except memoLines_data, which it calls to supply the
// rows for memoLines. The file tests share no state: each makes its own temporary folder, removed
// when the test returns.
class KeyFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAndReplacesFiles();
    void unreadableFileGivesReason();
    void unwritableFileGivesReasonAndStaysWhole();
    void memoLines_data();
    void memoLines();
};

void KeyFileTest::readsAndReplacesFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"keys.txt"_s);
    // FF FE is the UTF-16 little-endian byte-order mark; then come "1", CR and LF, low byte first.
    const QByteArray original = bytes({0xFF, 0xFE, 0x31, 0x00, 0x0D, 0x00, 0x0A, 0x00});
    QVERIFY(testsupport::writeFile(path, original));

    const platform::Outcome<window::keyfile::Decoded> read = window::keyfile::read(path);
    QVERIFY(read.ok());
    // The mark is not part of the text, and CR LF arrives unconverted.
    QCOMPARE(read.value().text, u"1\r\n"_s);
    QCOMPARE(read.value().encoding, Encoding::Utf16LE);

    // Passing back the encoding that read reported makes write put the mark out again: "2" becomes
    // FF FE 32 00, and none of the eight old bytes remain.
    QVERIFY(window::keyfile::write(path, u"2"_s, read.value().encoding).ok());
    QCOMPARE(testsupport::readFile(path), bytes({0xFF, 0xFE, 0x32, 0x00}));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"keys.txt"_s});
}

void KeyFileTest::unreadableFileGivesReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const platform::Outcome<window::keyfile::Decoded> missing = window::keyfile::read(dir.filePath(u"absent.txt"_s));
    QVERIFY(!missing.ok());
    QVERIFY(!missing.error().isEmpty());

    // A folder where the file should be cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir(u"keys.txt"_s));
    const platform::Outcome<window::keyfile::Decoded> folder = window::keyfile::read(dir.filePath(u"keys.txt"_s));
    QVERIFY(!folder.ok());
    QVERIFY(!folder.error().isEmpty());
}

void KeyFileTest::unwritableFileGivesReasonAndStaysWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder holding the target's name makes the write fail; it must still be there afterwards,
    // not removed to make room.
    QVERIFY(QDir(dir.path()).mkdir(u"keys.txt"_s));
    const platform::Outcome<> error = window::keyfile::write(dir.filePath(u"keys.txt"_s), u"1"_s, Encoding::Utf8);
    QVERIFY(!error.error().isEmpty());
    QVERIFY(QFileInfo(dir.filePath(u"keys.txt"_s)).isDir());

    // Missing parent folders are an error too; write is not expected to create them.
    const platform::Outcome<> noFolder =
        window::keyfile::write(dir.filePath(u"no/such/folder/keys.txt"_s), u"1"_s, Encoding::Utf8);
    QVERIFY(!noFolder.error().isEmpty());
}

// The column names and types must match the QFETCH calls in memoLines.
void KeyFileTest::memoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("one line") << u"7530000048"_s << QStringList{u"7530000048"_s};
    QTest::newRow("trailing break adds no line") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    // A break ends a line: the first ends "a", the second an empty line.
    QTest::newRow("two trailing breaks add one empty line") << u"a\n\n"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("a lone break is one empty line") << u"\n"_s << QStringList{QString()};
    QTest::newRow("blank lines stay, untrimmed") << u" a \n\n b"_s << QStringList{u" a "_s, QString(), u" b"_s};
}

void KeyFileTest::memoLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // A null QString equals an empty one, so QString() in the rows matches either.
    QCOMPARE(window::memo::lines(text), lines);
}

// No GUI application is created, so tests here cannot use widgets.
QTEST_GUILESS_MAIN(KeyFileTest)
#include "KeyFileTest.moc"
