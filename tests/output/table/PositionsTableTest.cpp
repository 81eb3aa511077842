#include "output/PositionsTable.h"
#include "platform/Failure.h"

#include "TableWriterRows.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;
using output::PositionsTable;

namespace {

// The header line as the column table titles it, written out by hand.
const QByteArray kHeader =
    u"\"Ключевая фраза поиска\";\"Период планирования / финансовый год планирования\";\"План\";"
    u"\"Позиция\";\"Предмет договора/Объект закупки\";\"ОКПД. Код\";\"ОКПД. Наименование\";\"ОКВЭД\";"
    u"\"Количество\";\"Единица измерения\";"
    u"\"Начальная максимальная цена договора / Объём финансового обеспечения, всего\";\"Регион\";"
    u"\"Планируемая дата / год размещения\";\"Срок исполнения договора\";\"Статус размещения\";"
    u"\"Способ закупки\";\"Участие субъектов малого и среднего предпринимательства\";\"Заказчик\";"
    u"\"ИНН заказчика\";\"Контактное лицо\";\"Телефон\";\"E-mail\";\"Тип плана\";\"Ссылка на план\"\r\n"_s.toUtf8();
const QByteArray kBom("\xEF\xBB\xBF");

// The whole file: byte-order mark, header line, then the given rows.
QByteArray FileOf(const QByteArray& rows)
{
    QByteArray bytes = kBom;
    bytes += kHeader;
    bytes += rows;
    return bytes;
}

class PositionsTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + u"/"_s;
    }

    QByteArray fileBytes(const QString& name) const
    {
        QFile file(m_folder + name);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll();
    }

    void open(PositionsTable& table, qint32 tick = 4242)
    {
        table.OpenPositionsTable(m_folder, tick, [this](const QString& line) { m_log.append(line); });
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QStringList m_log;
};

TEST_F(PositionsTableTest, OpeningWritesByteOrderMarkAndHeaderAndLogsTheFile)
{
    PositionsTable table;
    open(table);
    EXPECT_TRUE(table.isOpen());
    EXPECT_EQ(table.fileName(), u"data4242.csv"_s);
    table.ClosePositionsTable();
    EXPECT_FALSE(table.isOpen());
    EXPECT_EQ(table.fileName(), u"data4242.csv"_s);

    const QByteArray bytes = fileBytes(u"data4242.csv"_s);
    EXPECT_EQ(bytes, FileOf({}));
    // 24 quoted titles: 23 semicolons and no blank after any of them.
    EXPECT_EQ(kHeader.count(';'), 23);
    EXPECT_FALSE(kHeader.contains("; "));
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xEF\xBB\xBF\"").append(u"Ключевая фраза поиска"_s.toUtf8())));
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_EQ(m_log.first(),
              u"Данные будут записываться в файл "_s + QDir::toNativeSeparators(m_folder) + u"data4242.csv"_s);
}

TEST_F(PositionsTableTest, NegativeTickGivesMinusSignInName)
{
    PositionsTable table;
    open(table, -2147483647 - 1);
    EXPECT_EQ(table.fileName(), u"data-2147483648.csv"_s);
    EXPECT_TRUE(QFile::exists(m_folder + u"data-2147483648.csv"_s));
}

// A name that is taken (another run's table, a file or a link someone placed
// there) is never written through or truncated: the table takes the next
// tick, and so it does when its journal's name is taken.
TEST_F(PositionsTableTest, TakenNamesAreLeftAsTheyAreAndTheNextTickIsTaken)
{
    const QString target = m_folder + u"target.txt"_s;
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
        QFile old(m_folder + u"data7.csv"_s);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    ASSERT_TRUE(QFile::link(target, m_folder + u"data8.csv"_s));
    ASSERT_TRUE(QFile::link(m_folder + u"missing.txt"_s, m_folder + u"data9.csv"_s));
    ASSERT_TRUE(QDir().mkdir(m_folder + u"data10.csv"_s));
    PositionsTable table;
    // Tick 11's companion (its journal) is taken.
    table.OpenPositionsTable(
        m_folder, 7, [this](const QString& line) { m_log.append(line); },
        [](const QString& name) { return name != u"data11.csv"_s; });
    table.ClosePositionsTable();
    EXPECT_EQ(table.fileName(), u"data12.csv"_s);
    EXPECT_EQ(fileBytes(u"data12.csv"_s), FileOf({}));
    EXPECT_EQ(fileBytes(u"data7.csv"_s), QByteArray(5000, 'x'));
    EXPECT_EQ(fileBytes(u"target.txt"_s), QByteArray("precious"));
    EXPECT_TRUE(testsupport::isPlantedLink(m_folder + u"data8.csv"_s));
    EXPECT_FALSE(QFileInfo::exists(m_folder + u"missing.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(m_folder + u"data11.csv"_s));
    EXPECT_EQ(m_log, QStringList{u"Данные будут записываться в файл "_s + QDir::toNativeSeparators(m_folder) +
                                 u"data12.csv"_s});
}

TEST_F(PositionsTableTest, FolderThatCannotHoldTheFileRaisesFailure)
{
    PositionsTable table;
    const QString missing = m_folder + u"no-such-folder/"_s;
    try {
        table.OpenPositionsTable(missing, 1, {});
        FAIL() << "no failure raised";
    } catch (const platform::Failure& failure) {
        EXPECT_TRUE(failure.message().contains(u"data1.csv"_s)) << failure.what();
    }
    EXPECT_FALSE(table.isOpen());
    EXPECT_THROW(table.WriteField(u"a"_s), platform::Failure);
    table.ClosePositionsTable();  // nothing open: does nothing
}

// A full disk (a file size limit): the failure names the file and carries
// the system's own reason.
TEST_F(PositionsTableTest, FullDiskRaisesFailureWithTheSystemsReason)
{
    PositionsTable table;
    try {
        const testsupport::FileSizeLimit limit(100);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        table.OpenPositionsTable(m_folder, 9, {});
        FAIL() << "no failure raised";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.message(), u"Не удалось записать в файл "_s + m_folder + u"data9.csv: "_s +
                                         QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
}

// One row with the switches of each column, checked byte by byte.
TEST_F(PositionsTableTest, RowFieldsAreQuotedBlankLedAndTrimmedExceptColumnsEightAndTwentyFour)
{
    PositionsTable table;
    open(table);
    table.WriteField(u"  ключ \"1\" "_s, true);  // 1: blank-led, trimmed
    table.WriteField(u"\t2021\r\n"_s);           // 2: trailing tab and line break go
    table.WriteField(u"\u00A0R\u00A0"_s);        // 3: no-break spaces stay
    for (int column = 4; column <= 7; ++column)
        table.WriteField(u" "_s);                   // 4-7: blank only, trimmed to empty
    table.WriteField(u" 62.20 \t"_s, true, false);  // 8: blank-led, untrimmed
    for (int column = 9; column <= 23; ++column)
        table.WriteField(QString::number(column));
    table.WriteLastField(u" https://p/x?a=1 "_s);  // 24: untrimmed
    table.ClosePositionsTable();

    const QByteArray expected =
        u"\" ключ '1'\";\"2021\";\"\u00A0R\u00A0\";\"\";\"\";\"\";\"\";\"  62.20 \t\";"
        u"\"9\";\"10\";\"11\";\"12\";\"13\";\"14\";\"15\";\"16\";\"17\";\"18\";\"19\";"
        u"\"20\";\"21\";\"22\";\"23\";\" https://p/x?a=1 \"\r\n"_s.toUtf8();
    EXPECT_EQ(fileBytes(table.fileName()), FileOf(expected));
}

// A line break inside a value becomes a blank in every column, so that a row
// stays one line; at the ends of a trimmed value it is trimmed away first.
TEST_F(PositionsTableTest, LineBreaksInsideValuesBecomeBlanks)
{
    PositionsTable table;
    open(table);
    table.WriteField(u"a\r\nb"_s, true);
    table.WriteField(u"\r\nc\rd\ne\r\n"_s);
    for (int column = 3; column <= 7; ++column)
        table.WriteField(QString());
    table.WriteField(u"x\r\n"_s, true, false);
    for (int column = 9; column <= 23; ++column)
        table.WriteField(QString());
    table.WriteLastField(u"l\nk\r"_s);
    table.ClosePositionsTable();

    QByteArray expected = "\" a  b\";\"c d e\";";
    for (int column = 3; column <= 7; ++column)
        expected += "\"\";";
    expected += "\" x  \";";
    for (int column = 9; column <= 23; ++column)
        expected += "\"\";";
    expected += "\"l k \"\r\n";
    EXPECT_EQ(fileBytes(table.fileName()), FileOf(expected));
}

// A double quote in any value, the last field's included, is written as an
// apostrophe: no value can end its field early, add a field or shift the
// columns after it. A control character other than the tab (NUL, ESC, DEL,
// ...) is written as a blank.
struct QuoteCase {
    const char* name;
    int column;  // 1 to 24
    QString value;
    QByteArray written;  // the field as it stands in the line, quotes and separator included
};

void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class PositionsTableQuoteTest : public PositionsTableTest, public testing::WithParamInterface<QuoteCase> {};

TEST_P(PositionsTableQuoteTest, DoubleQuoteBecomesApostropheAndControlCharacterBlank)
{
    const QuoteCase& c = GetParam();
    PositionsTable table;
    open(table);
    QByteArray expected;
    for (int column = 1; column <= 23; ++column) {
        const bool blankLed = column == 1 || column == 8;
        if (column == c.column) {
            table.WriteField(c.value, blankLed, column != 8);
            expected += c.written;
        } else {
            table.WriteField(u"v"_s, blankLed, column != 8);
            expected += blankLed ? "\" v\";" : "\"v\";";
        }
    }
    if (c.column == 24) {
        table.WriteLastField(c.value);
        expected += c.written;
    } else {
        table.WriteLastField(u"l"_s);
        expected += "\"l\"\r\n";
    }
    table.ClosePositionsTable();

    EXPECT_EQ(fileBytes(table.fileName()), FileOf(expected));
    // Still 24 fields: the line holds exactly 23 separators.
    EXPECT_EQ(expected.count("\";"), 23);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionsTableQuoteTest,
    testing::Values(QuoteCase{"SeparatorInCodeCell", 6, u"\";\""_s, "\"';'\";"},
                    QuoteCase{"LoneQuoteInPrice", 11, u"1234,5\""_s, "\"1234,5'\";"},
                    QuoteCase{"QuotesInKeyPhrase", 1, u"\"ГБУ\";\" 77"_s, "\" 'ГБУ';' 77\";"},
                    QuoteCase{"QuoteInUntrimmedColumnEight", 8, u" \"62\" "_s, "\"  '62' \";"},
                    QuoteCase{"QuoteInLink", 24, u"https://p/x?q=\"a\";\"b"_s, "\"https://p/x?q='a';'b\"\r\n"},
                    QuoteCase{"QuoteNextToMultiByteText", 5, u"«Ё\"ё»"_s, u"\"«Ё'ё»\";"_s.toUtf8()},
                    QuoteCase{"NulInsideName", 5, u"a"_s + QChar(0) + u"b"_s, "\"a b\";"},
                    QuoteCase{"EscapeAndDelete", 5, u"x\x1By\x7Fz"_s, "\"x y z\";"},
                    QuoteCase{"TabStays", 5, u"a\tb"_s, "\"a\tb\";"},
                    QuoteCase{"NulAtTheEndIsTrimmed", 3, u"v"_s + QChar(0), "\"v\";"},
                    QuoteCase{"BellInLink", 24, u"h\x07"_s, "\"h \"\r\n"},
                    QuoteCase{"FormFeedNextToMultiByteText", 5, u"Ё\fё"_s, u"\"Ё ё\";"_s.toUtf8()}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

// Another reader sees every field as soon as it is written, while the table is open.
TEST_F(PositionsTableTest, EveryWriteReachesTheFileAtOnce)
{
    PositionsTable table;
    open(table);
    const QString name = table.fileName();
    EXPECT_EQ(fileBytes(name), FileOf({}));

    table.WriteField(u"k"_s, true);
    EXPECT_EQ(fileBytes(name), FileOf("\" k\";"));
    table.WriteField(u"Ёлка"_s);
    EXPECT_EQ(fileBytes(name), FileOf(QByteArray("\" k\";").append(u"\"Ёлка\";"_s.toUtf8())));
    for (int column = 3; column <= 23; ++column)
        table.WriteField(QString());
    table.WriteLastField(u"L"_s);
    EXPECT_TRUE(fileBytes(name).endsWith("\"\";\"L\"\r\n"));
    EXPECT_TRUE(table.isOpen());
}

// A lone surrogate (not a character) is written as a replacement character;
// the field stays whole and the file stays valid UTF-8.
TEST_F(PositionsTableTest, LoneSurrogateKeepsTheFieldWhole)
{
    PositionsTable table;
    open(table);
    table.WriteField(u"a"_s + QChar(0xD800));
    table.WriteField(QChar(0xDC00) + u"b"_s);
    table.ClosePositionsTable();
    EXPECT_EQ(fileBytes(table.fileName()), FileOf("\"a\xEF\xBF\xBD\";\"\xEF\xBF\xBD"
                                                  "b\";"));
}

TEST_F(PositionsTableTest, ReopeningClosesTheFormerFileWithItsLines)
{
    PositionsTable table;
    open(table, 1);
    table.WriteField(u"a"_s);
    open(table, 2);
    EXPECT_EQ(table.fileName(), u"data2.csv"_s);
    EXPECT_EQ(fileBytes(u"data1.csv"_s), FileOf("\"a\";"));
    EXPECT_EQ(fileBytes(u"data2.csv"_s), FileOf({}));
}

}  // namespace

namespace {

// The size the table tells agrees with the file, and a continuation cuts the
// file back to the size given (a partial row and a torn line go) and goes on
// without a second header.
TEST_F(PositionsTableTest, ContinuationCutsBackAndAppendsWithoutASecondHeader)
{
    qint64 afterRowOne = 0;
    {
        PositionsTable table;
        open(table, 9);
        EXPECT_EQ(table.size(), FileOf({}).size());
        WriteTestRow(table, 1);
        afterRowOne = table.size();
        EXPECT_EQ(afterRowOne, FileOf(TestRowBytes(1)).size());
        // A plan that was interrupted: a whole row and half of another.
        WriteTestRow(table, 2);
        table.WriteField(u"полстроки"_s);
        table.syncToDisk();
        EXPECT_EQ(fileBytes(u"data9.csv"_s).size(), table.size());
    }
    PositionsTable table;
    table.continuePositionsTable(m_folder, u"data9.csv"_s, afterRowOne,
                                 [this](const QString& line) { m_log.append(line); });
    EXPECT_EQ(table.size(), afterRowOne);
    WriteTestRow(table, 3);
    EXPECT_EQ(table.size(), FileOf(TestRowBytes(1) + TestRowBytes(3)).size());
    table.ClosePositionsTable();
    EXPECT_EQ(fileBytes(u"data9.csv"_s), FileOf(TestRowBytes(1) + TestRowBytes(3)));
    EXPECT_EQ(m_log.last(),
              u"Данные будут дописываться в файл "_s + QDir::toNativeSeparators(m_folder) + u"data9.csv"_s);

    // A table that is not there cannot be continued.
    PositionsTable missing;
    EXPECT_THROW(missing.continuePositionsTable(m_folder + u"none/"_s, u"data9.csv"_s, 10, {}), platform::Failure);
}

}  // namespace
