// The changes file: its bytes, its name, the log line, and the titles of the
// changed columns read back.

#include "output/ChangesFile.h"

#include "output/PositionsTable.h"
#include "platform/Failure.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookTestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using workbook_test::TableLine;

namespace {

// Builds a table line of 24 values in which only position, price and status vary. The indexes are
// 0-based while the column numbers of the output code are 1-based: values[10] is column 11, the
// price, and values[14] is column 15, the status. Plan, code and kind are the same in every line,
// so position alone tells two lines apart.
QString Line(const QString& position, const QString& price, const QString& status)
{
    QStringList values(24);
    values[0] = u" 9900000011"_s;
    values[2] = u"2299000011"_s;
    values[3] = position;
    values[5] = u"26.20.11.110"_s;
    values[10] = price;
    values[14] = status;
    values[22] = u"223-ФЗ"_s;
    values[23] = u"https://portal.example/plan?guid=1"_s;
    return TableLine(values);
}

// Twenty-six titles: the two that the changes file puts in front, then the 24 of the positions
// table. A table column therefore stands two places further right here, the price in 13th place
// instead of 11th.
const QString kHeader =
    u"\"Изменение\";\"Изменённые столбцы\";\"Ключевая фраза поиска\";\"Период планирования / финансовый год "
    u"планирования\";\"План\";\"Позиция\";\"Предмет договора/Объект закупки\";\"ОКПД. Код\";\"ОКПД. "
    u"Наименование\";\"ОКВЭД\";\"Количество\";\"Единица измерения\";\"Начальная максимальная цена договора / Объём "
    u"финансового обеспечения, всего\";\"Регион\";\"Планируемая дата / год размещения\";\"Срок исполнения "
    u"договора\";\"Статус размещения\";\"Способ закупки\";\"Участие субъектов малого и среднего "
    u"предпринимательства\";\"Заказчик\";\"ИНН заказчика\";\"Контактное лицо\";\"Телефон\";\"E-mail\";\"Тип "
    u"плана\";\"Ссылка на план\""_s;

class ChangesFile : public ::testing::Test {
protected:
    // Position 1 is in both tables with another price and status, 2 only in the old one and 3 only
    // in the new one. That gives one line each changed, removed and added, and none unchanged.
    void SetUp() override
    {
        workbook_test::WriteTable(m_folder.file(u"data1.csv"_s),
                                  {workbook_test::HeaderLine(), Line(u"1"_s, u"100,00"_s, u"Размещен"_s),
                                   Line(u"2"_s, u"200,00"_s, u"Размещен"_s)});
        workbook_test::WriteTable(m_folder.file(u"data2.csv"_s),
                                  {workbook_test::HeaderLine(), Line(u"1"_s, u"150,00"_s, u"Утвержден"_s),
                                   Line(u"3"_s, u"300,00"_s, u"Размещен"_s)});
    }

    // What the changes file of the two tables holds, worked out by hand.
    static QByteArray Expected()
    {
        // Each line is the kind of change, the titles of the changed columns and then the full
        // table line. A changed position is written with its new values, 150,00 and not 100,00; a
        // removed one can only show its old ones. The last line ends with a line break too.
        const QString text =
            kHeader + u"\r\n"_s +
            u"\"изменена\";\"Начальная максимальная цена договора / Объём финансового обеспечения, всего; Статус "
            u"размещения\";"_s +
            Line(u"1"_s, u"150,00"_s, u"Утвержден"_s) + u"\r\n\"добавлена\";\"\";"_s +
            Line(u"3"_s, u"300,00"_s, u"Размещен"_s) + u"\r\n\"удалена\";\"\";"_s +
            Line(u"2"_s, u"200,00"_s, u"Размещен"_s) + u"\r\n"_s;
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }

    testsupport::TempFolder m_folder;
};

TEST_F(ChangesFile, HeaderHoldsTheTwoLeadingTitlesAndTheTableTitles)
{
    EXPECT_EQ(output::changesHeaderLine().toStdString(), kHeader.toStdString());
}

TEST_F(ChangesFile, HoldsChangedAndAddedLinesInNewOrderThenRemovedLines)
{
    const output::ComparisonCounts counts = output::writeChangesFile(
        m_folder.file(u"data1.csv"_s), m_folder.file(u"data2.csv"_s), m_folder.file(u"changes-7.csv"_s));
    // The numbers are added, removed, changed and unchanged, in that order.
    EXPECT_EQ(counts, (output::ComparisonCounts{1, 1, 1, 0}));
    EXPECT_EQ(testsupport::readFile(m_folder.file(u"changes-7.csv"_s)).toStdString(), Expected().toStdString());
}

TEST_F(ChangesFile, CompareWithOldTableWritesBesideTheNewTableAndLogsTheCounts)
{
    QStringList log;
    const output::ComparisonSummary summary =
        output::compareWithOldTable(m_folder.file(u"data1.csv"_s), m_folder.path(), u"data2.csv"_s,
                                    [&log](const QString& message) { log.append(message); });
    // The number in the file name is not known beforehand, so the name is taken from the summary
    // and only its form is checked. The pattern lets the number be negative: changes-7.csv and
    // changes--7.csv both match.
    const QString name = summary.changesFile;
    EXPECT_EQ(summary.oldTable, QDir::toNativeSeparators(m_folder.file(u"data1.csv"_s)));
    EXPECT_EQ(summary.counts, (output::ComparisonCounts{1, 1, 1, 0}));
    EXPECT_EQ(summary.plansNotCompared, 0);
    EXPECT_TRUE(QRegularExpression(u"^changes--?\\d+\\.csv$"_s).match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(testsupport::readFile(m_folder.file(name)).toStdString(), Expected().toStdString());
    // Has to stop the test, since log.first() below must not be called on an empty list.
    ASSERT_EQ(log.size(), 1);
    // Folder and name are joined with nothing between them, so path() has to end with a separator.
    const QString expected = u"Сравнение с таблицей "_s + QDir::toNativeSeparators(m_folder.file(u"data1.csv"_s)) +
                             u": добавлено 1, удалено 1, изменено 1, без изменений 0; изменения записаны в файл "_s +
                             QDir::toNativeSeparators(m_folder.path() + name);
    EXPECT_EQ(log.first().toStdString(), expected.toStdString());
}

TEST_F(ChangesFile, NoChangesGiveTheHeaderOnly)
{
    // A table compared with itself still gives a file, holding the byte-order mark and the header
    // line.
    output::writeChangesFile(m_folder.file(u"data1.csv"_s), m_folder.file(u"data1.csv"_s),
                             m_folder.file(u"changes-8.csv"_s));
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + kHeader.toUtf8() + "\r\n";
    EXPECT_EQ(testsupport::readFile(m_folder.file(u"changes-8.csv"_s)).toStdString(), expected.toStdString());
}

TEST_F(ChangesFile, ATableThatIsNoTableLeavesNoChangesFile)
{
    // Without this check a failed write would also make the next call throw, for a missing file
    // instead of a wrong one.
    ASSERT_TRUE(testsupport::writeFile(m_folder.file(u"notes.csv"_s), "just some text\r\n"));
    EXPECT_THROW(output::writeChangesFile(m_folder.file(u"data1.csv"_s), m_folder.file(u"notes.csv"_s),
                                          m_folder.file(u"changes-9.csv"_s)),
                 platform::Failure);
    // A failed comparison must not leave a file behind that could pass for a result without
    // changes.
    EXPECT_FALSE(QFile::exists(m_folder.file(u"changes-9.csv"_s)));
}

TEST(ChangedColumnsText, NamesTheColumnsAndIsReadBack)
{
    // These are 1-based columns of the positions table, not of the changes file. The titles are
    // joined with a semicolon and a blank; a comma would not do, since the title of column 11
    // holds one itself.
    const QList<int> columns = {2, 11, 13, 24};
    const QString text = output::changedColumnsText(columns);
    EXPECT_EQ(text.toStdString(),
              "Период планирования / финансовый год планирования; Начальная максимальная цена "
              "договора / Объём финансового обеспечения, всего; Планируемая дата / год "
              "размещения; Ссылка на план");
    EXPECT_EQ(output::columnsOfText(text), columns);
    EXPECT_TRUE(output::columnsOfText(QString()).isEmpty());
    // A title that is not known is passed over and the others are still read, so the result is
    // column 12 alone.
    EXPECT_EQ(output::columnsOfText(u"Регион; нет такого столбца"_s), QList<int>{12});
}

}  // namespace
