// Key files: the byte-order marks, the 8-bit code page, reading and replacing
// files; and how a text box's text is seen as lines.
#include "platform/SystemCodePage.h"
#include "window/KeyFile.h"
#include "window/MemoText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using keyfile::Encoding;

Q_DECLARE_METATYPE(keyfile::Encoding)

namespace {

QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (unsigned char v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

class KeyFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesByByteOrderMark_data();
    void decodesByByteOrderMark();
    void encodesWithTheLoadedMark_data();
    void encodesWithTheLoadedMark();
    void readsAndReplacesFiles();
    void unreadableFileGivesReason();
    void unwritableFileGivesReasonAndStaysWhole();
    void memoLines_data();
    void memoLines();
};

// "Ключ\r\n12" in each encoding, spelled out byte by byte: К U+041A, л U+043B,
// ю U+044E, ч U+0447.
void KeyFileTest::decodesByByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");

    QTest::newRow("UTF-8 with mark") << bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x9A, 0xD0, 0xBB, 0xD1, 0x8E, 0xD1, 0x87, 0x0D,
                                               0x0A, 0x31, 0x32})
                                     << u"Ключ\r\n12"_s << Encoding::Utf8;
    QTest::newRow("UTF-16 LE with mark") << bytes({0xFF, 0xFE, 0x1A, 0x04, 0x3B, 0x04, 0x4E, 0x04, 0x47, 0x04, 0x0D,
                                                   0x00, 0x0A, 0x00, 0x31, 0x00, 0x32, 0x00})
                                         << u"Ключ\r\n12"_s << Encoding::Utf16LE;
    QTest::newRow("UTF-16 BE with mark") << bytes({0xFE, 0xFF, 0x04, 0x1A, 0x04, 0x3B, 0x04, 0x4E, 0x04, 0x47, 0x00,
                                                   0x0D, 0x00, 0x0A, 0x00, 0x31, 0x00, 0x32})
                                         << u"Ключ\r\n12"_s << Encoding::Utf16BE;
    QTest::newRow("8-bit, no mark") << QByteArray("7707083893\r\n5260000000\r\n") << u"7707083893\r\n5260000000\r\n"_s
                                    << Encoding::SystemCodePage;
    QTest::newRow("8-bit letters, no mark")
        << platform::ToSystemCodePage(u"ключ"_s) << u"ключ"_s << Encoding::SystemCodePage;
    QTest::newRow("only a UTF-8 mark") << bytes({0xEF, 0xBB, 0xBF}) << QString() << Encoding::Utf8;
    QTest::newRow("empty file") << QByteArray() << QString() << Encoding::SystemCodePage;
    // Bytes that are not valid UTF-8 come from a Russian Windows desktop.
    QTest::newRow("Windows-1251, no mark")
        << bytes({0xCA, 0xEB, 0xFE, 0xF7, 0x0D, 0x0A, 0x31, 0x32}) << u"Ключ\r\n12"_s << Encoding::Windows1251;
    QTest::newRow("half a mark") << QByteArray("\xEF\xBB", 2) << u"п»"_s << Encoding::Windows1251;
}

void KeyFileTest::decodesByByteOrderMark()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    const keyfile::Decoded decoded = keyfile::Decode(file);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
}

void KeyFileTest::encodesWithTheLoadedMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("UTF-8") << u"ю\r\n1"_s << Encoding::Utf8 << bytes({0xEF, 0xBB, 0xBF, 0xD1, 0x8E, 0x0D, 0x0A, 0x31});
    QTest::newRow("UTF-16 LE") << u"ю\r\n1"_s << Encoding::Utf16LE
                               << bytes({0xFF, 0xFE, 0x4E, 0x04, 0x0D, 0x00, 0x0A, 0x00, 0x31, 0x00});
    QTest::newRow("UTF-16 BE") << u"ю\r\n1"_s << Encoding::Utf16BE
                               << bytes({0xFE, 0xFF, 0x04, 0x4E, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x31});
    QTest::newRow("8-bit has no mark") << u"12\r\n34"_s << Encoding::SystemCodePage << QByteArray("12\r\n34");
    QTest::newRow("Windows-1251 has no mark")
        << u"ю\r\n1"_s << Encoding::Windows1251 << bytes({0xFE, 0x0D, 0x0A, 0x31});
    QTest::newRow("empty UTF-8 is the mark alone") << QString() << Encoding::Utf8 << bytes({0xEF, 0xBB, 0xBF});
}

void KeyFileTest::encodesWithTheLoadedMark()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, file);
    QCOMPARE(keyfile::Encode(text, encoding), file);
    const keyfile::Decoded back = keyfile::Decode(file);
    QCOMPARE(back.text, text);
    QCOMPARE(back.encoding, encoding);
}

void KeyFileTest::readsAndReplacesFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"keys.txt"_s);
    const QByteArray original = bytes({0xFF, 0xFE, 0x31, 0x00, 0x0D, 0x00, 0x0A, 0x00});
    QVERIFY(writeAll(path, original));

    const keyfile::ReadResult read = keyfile::Read(path);
    QVERIFY(read.ok);
    QCOMPARE(read.content.text, u"1\r\n"_s);
    QCOMPARE(read.content.encoding, Encoding::Utf16LE);

    QCOMPARE(keyfile::Write(path, u"2"_s, read.content.encoding), QString());
    QCOMPARE(readAll(path), bytes({0xFF, 0xFE, 0x32, 0x00}));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"keys.txt"_s});
}

void KeyFileTest::unreadableFileGivesReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const keyfile::ReadResult missing = keyfile::Read(dir.filePath(u"absent.txt"_s));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());

    // A folder where the file should be cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir(u"keys.txt"_s));
    const keyfile::ReadResult folder = keyfile::Read(dir.filePath(u"keys.txt"_s));
    QVERIFY(!folder.ok);
    QVERIFY(!folder.error.isEmpty());
}

void KeyFileTest::unwritableFileGivesReasonAndStaysWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"keys.txt"_s));
    const QString error = keyfile::Write(dir.filePath(u"keys.txt"_s), u"1"_s, Encoding::Utf8);
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath(u"keys.txt"_s)).isDir());

    const QString noFolder = keyfile::Write(dir.filePath(u"no/such/folder/keys.txt"_s), u"1"_s, Encoding::Utf8);
    QVERIFY(!noFolder.isEmpty());
}

void KeyFileTest::memoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("one line") << u"7530000048"_s << QStringList{u"7530000048"_s};
    QTest::newRow("trailing break adds no line") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("two trailing breaks add one empty line") << u"a\n\n"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("a lone break is one empty line") << u"\n"_s << QStringList{QString()};
    QTest::newRow("blank lines stay, untrimmed") << u" a \n\n b"_s << QStringList{u" a "_s, QString(), u" b"_s};
}

void KeyFileTest::memoLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(memo::Lines(text), lines);
}

QTEST_GUILESS_MAIN(KeyFileTest)
#include "KeyFileTest.moc"
