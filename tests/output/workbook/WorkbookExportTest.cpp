// The export as a whole: tables written by hand, workbooks read back with openpyxl.
#include "WorkbookFixtures.h"
#include "tests/support/Files.h"
#include "tests/support/WorkbookTestSupport.h"

#include "output/WorkbookExport.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;
using namespace workbook_test;

// The workbook's file name follows directly, so the blank at the end belongs to the text.
const QString kStartLine = u"Запускаем формирование файла Excel "_s;
const QString kOpenLine = u"Открываем собранный файл"_s;

// Gives each test its own temporary folder and records what the export logs and which files it
// asks to open. The two callbacks hold a pointer to the fixture, so they must not be used after
// the test has ended.
class WorkbookExportTest : public testing::Test {
protected:
    // A failed assert in SetUp makes GoogleTest skip the test body, so no test writes to a folder
    // that was never created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The folder as the run hands it over: with a separator at its end.
    QString folder() const { return m_dir.path() + u"/"_s; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    output::LogSink logSink()
    {
        return [this](const QString& message) { m_log.append(message); };
    }
    // Stands in for the desktop: it notes the path and returns true for a successful opening, so
    // no program is started.
    output::WorkbookOpener opener()
    {
        return [this](const QString& file) {
            m_opened.append(file);
            return true;
        };
    }

    // The usual call of these tests: folder with a separator at its end, both recorders attached.
    // Tests that need another folder form or no opener call the export directly.
    void exportTable(const QString& tableName)
    {
        output::exportWorkbookWithOpener(folder(), tableName, logSink(), opener());
    }

    // Deletes the folder with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    QStringList m_log;
    QStringList m_opened;
};

// Takes the table text out of the fixture lines; the expected row of each stays at the same index
// in the original list.
QStringList LinesOf(const std::vector<FixtureLine>& table)
{
    QStringList lines;
    for (const FixtureLine& line : table)
        lines.append(line.line);
    return lines;
}

TEST_F(WorkbookExportTest, MixedTableBecomesTheWorkbookWorkedOutByHand)
{
    const std::vector<FixtureLine> table = MixedTable();
    WriteTable(path(u"data4242.csv"_s), LinesOf(table));

    exportTable(u"data4242.csv"_s);

    const ReadBack workbook = ReadWorkbook(path(u"data4242.xlsx"_s));
    EXPECT_EQ(workbook.sheets.size(), 1);
    // The numbers of rows must agree before the rows are compared one by one.
    ASSERT_EQ(workbook.rows.size(), table.size());
    EXPECT_EQ(workbook.maxRow, static_cast<int>(table.size()));
    EXPECT_LE(workbook.maxColumn, 24);
    // Sheet rows count from 1 and the header is an ordinary line of the table, so line i of the
    // list is row i + 1.
    for (size_t i = 0; i < table.size(); ++i)
        ExpectRow(workbook, static_cast<int>(i) + 1, table[i].row);
}

TEST_F(WorkbookExportTest, ColumnsAndPanesAreSet)
{
    WriteTable(path(u"data1.csv"_s), {HeaderLine(), PurchasePlanLine().line});

    exportTable(u"data1.csv"_s);

    const ReadBack workbook = ReadWorkbook(path(u"data1.xlsx"_s));
    for (int column = 1; column <= 24; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        EXPECT_EQ(workbook.columnNumberFormat(column).toStdString(), IsTextColumn(column) ? "@" : "General");
    }
    // A width of 27 characters of the standard font's 7-pixel digits, with its
    // 5 pixels of padding, is stored as trunc((27 * 7 + 5) / 7 * 256) / 256.
    ASSERT_TRUE(workbook.columnWidth(11).has_value());
    EXPECT_DOUBLE_EQ(*workbook.columnWidth(11), 7094.0 / 256.0);
    // The neighbours of column 11 must not share its width. A column without a stored width counts
    // as 0 and passes.
    for (int column : {10, 12}) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        EXPECT_NE(workbook.columnWidth(column).value_or(0), 7094.0 / 256.0);
    }
    // The panes are frozen above A2: row 1 stays in view, no column is frozen.
    EXPECT_EQ(workbook.freezePanes.toStdString(), "A2");
}

TEST_F(WorkbookExportTest, LogsItsTwoLinesAndOpensTheSavedWorkbook)
{
    WriteTable(path(u"data77.csv"_s), {HeaderLine(), PlanScheduleLine().line});

    exportTable(u"data77.csv"_s);

    // The whole list is compared, so both the order and the absence of further lines are checked.
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data77.xlsx"_s, kOpenLine}));
    // Must hold before first() is called, which needs a list that is not empty.
    ASSERT_EQ(m_opened.size(), 1);
    // QFileInfo compares the files meant, so a different spelling of the same path does not
    // matter.
    EXPECT_EQ(QFileInfo(m_opened.first()), QFileInfo(path(u"data77.xlsx"_s)));
    EXPECT_TRUE(QFileInfo(m_opened.first()).isAbsolute());
    // The table stays beside the workbook, and nothing else is left.
    EXPECT_EQ(FolderEntries(folder()), QStringList({u"data77.csv"_s, u"data77.xlsx"_s}));
}

TEST_F(WorkbookExportTest, NegativeTickNameAndFolderWithoutSeparator)
{
    WriteTable(path(u"data-2147483000.csv"_s), {HeaderLine(), ShortLine().line});

    // The folder is passed without a separator at its end, so the export must put one in itself;
    // otherwise the table would not be found.
    output::exportWorkbookWithOpener(m_dir.path(), u"data-2147483000.csv"_s, logSink(), opener());

    // value(0) gives an empty string if nothing was logged, so the check fails without reading
    // past the list.
    EXPECT_EQ(m_log.value(0), kStartLine + u"data-2147483000.xlsx"_s);
    const ReadBack workbook = ReadWorkbook(path(u"data-2147483000.xlsx"_s));
    ExpectRow(workbook, 2, ShortLine().row);
}

TEST_F(WorkbookExportTest, ReplacesAnOlderWorkbookOfTheSameName)
{
    // The old file is not a valid workbook, so the test passes only if it is replaced as a whole
    // and not read or added to.
    ASSERT_TRUE(testsupport::writeFile(path(u"data9.xlsx"_s), "not a workbook"));
    WriteTable(path(u"data9.csv"_s), {HeaderLine(), PurchasePlanLine().line});

    exportTable(u"data9.csv"_s);

    const ReadBack workbook = ReadWorkbook(path(u"data9.xlsx"_s));
    ExpectRow(workbook, 2, PurchasePlanLine().row);
}

TEST_F(WorkbookExportTest, EmptyTableGivesAnEmptySheet)
{
    // The table holds nothing but the UTF-8 byte-order mark, so it has no lines, not even a
    // header.
    ASSERT_TRUE(testsupport::writeFile(path(u"data3.csv"_s), "\xEF\xBB\xBF"));

    exportTable(u"data3.csv"_s);

    const ReadBack workbook = ReadWorkbook(path(u"data3.xlsx"_s));
    ASSERT_EQ(workbook.rows.size(), 1u);  // openpyxl always shows row 1
    ExpectRow(workbook, 1, TextRow({}));
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data3.xlsx"_s, kOpenLine}));
}

// Line ends and the byte-order mark: each variant holds the header and the
// same three lines, "A", "B" and "C" in column 1.
struct LineEndCase {
    const char* name;
    QByteArray bytes;
    std::vector<QString> expectedFirstColumn;  // one per row; empty: an empty row
};

std::ostream& operator<<(std::ostream& os, const LineEndCase& c)
{
    return os << c.name;
}

// The base fixture already derives from testing::Test. The parameter therefore comes through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class WorkbookLineEndTest : public WorkbookExportTest, public testing::WithParamInterface<LineEndCase> {};

TEST_P(WorkbookLineEndTest, RowsFollowTheLines)
{
    ASSERT_TRUE(testsupport::writeFile(path(u"data5.csv"_s), GetParam().bytes));

    exportTable(u"data5.csv"_s);

    const ReadBack workbook = ReadWorkbook(path(u"data5.xlsx"_s));
    const std::vector<QString>& expected = GetParam().expectedFirstColumn;
    ASSERT_EQ(workbook.rows.size(), expected.size());
    ExpectRow(workbook, 1, TextRow(Titles()));
    // Starts at 1 because the header was compared just above; the first entry of the expected list
    // only stands for it.
    for (size_t i = 1; i < expected.size(); ++i) {
        // A line is known by its first column and carries the same letter behind an x in the
        // second, so A means the cells A and xA. An empty entry expects a row without values.
        const QStringList values =
            expected[i].isEmpty() ? QStringList() : QStringList({expected[i], u"x"_s + expected[i]});
        ExpectRow(workbook, static_cast<int>(i) + 1, TextRow(values));
    }
}

QByteArray Bytes(const QString& text)
{
    return text.toUtf8();
}

std::vector<LineEndCase> LineEndCases()
{
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray header = Bytes(HeaderLine());
    // These lines have two fields instead of 24, and the blank in front of the letter is trimmed
    // by the conversion.
    const QByteArray a = R"(" A";"xA")";
    const QByteArray b = R"(" B";"xB")";
    const QByteArray c = R"(" C";"xC")";
    // The first entry is the header's place; its text is not compared with this list.
    const std::vector<QString> abc = {{}, u"A"_s, u"B"_s, u"C"_s};
    // In the last case the double CR LF after A gives one empty row, and the LF CR after B gives
    // another. With the header that makes six rows: header, A, empty, B, empty, C.
    return {
        {"CrLf", bom + header + "\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\n", abc},
        {"LfOnly", bom + header + "\n" + a + "\n" + b + "\n" + c + "\n", abc},
        {"CrOnly", bom + header + "\r" + a + "\r" + b + "\r" + c + "\r", abc},
        {"Mixed", bom + header + "\r\n" + a + "\n" + b + "\r" + c + "\r\n", abc},
        {"NoEndAfterLastLine", bom + header + "\r\n" + a + "\r\n" + b + "\r\n" + c, abc},
        {"NoByteOrderMark", header + "\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\n", abc},
        // An empty line is a row of empty cells; LF CR is two line ends.
        {"EmptyLines",
         bom + header + "\r\n" + a + "\r\n\r\n" + b + "\n\r" + c + "\r\n",
         {{}, u"A"_s, {}, u"B"_s, {}, u"C"_s}},
    };
}

INSTANTIATE_TEST_SUITE_P(Variants, WorkbookLineEndTest, testing::ValuesIn(LineEndCases()),
                         [](const testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.name); });

// Failures: a Failure with a clear message, no workbook file, nothing opened,
// and only the first log line.
TEST_F(WorkbookExportTest, MissingTableFails)
{
    // Caught by hand rather than with EXPECT_THROW because the message is examined: it must name
    // the table that was not found.
    try {
        exportTable(u"data404.csv"_s);
        FAIL() << "no failure raised";
    } catch (const platform::Failure& failure) {
        EXPECT_TRUE(failure.message().contains(u"data404.csv"_s)) << failure.message().toStdString();
    }
    // The start line is logged before the table is read, so it is there even though the export
    // fails. The line about opening must not be.
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data404.xlsx"_s}));
    EXPECT_TRUE(m_opened.isEmpty());
    // The folder was empty before, so this also shows that no partly written workbook is left
    // behind.
    EXPECT_TRUE(FolderEntries(folder()).isEmpty()) << FolderEntries(folder()).join(u' ').toStdString();
}

TEST_F(WorkbookExportTest, WorkbookThatCannotBeSavedFails)
{
    // A folder in the workbook's place: the file cannot be put there.
    WriteTable(path(u"data8.csv"_s), {HeaderLine(), PurchasePlanLine().line});
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"data8.xlsx"_s));

    try {
        exportTable(u"data8.csv"_s);
        FAIL() << "no failure raised";
    } catch (const platform::Failure& failure) {
        // Only the beginning is compared; the reason after the colon is left open. The path is
        // expected in the platform's own notation.
        EXPECT_TRUE(failure.message().startsWith(u"Не удалось сохранить книгу Excel "_s +
                                                 QDir::toNativeSeparators(path(u"data8.xlsx"_s)) + u": "_s))
            << failure.message().toStdString();
    }
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data8.xlsx"_s}));
    EXPECT_TRUE(m_opened.isEmpty());
    // The listing shows the table and the folder that was put in the way, so no temporary file
    // remains.
    EXPECT_EQ(FolderEntries(folder()), QStringList({u"data8.csv"_s, u"data8.xlsx"_s}));
    EXPECT_TRUE(QFileInfo(path(u"data8.xlsx"_s)).isDir());
    // The workbook must not have been moved into the folder that has its name.
    EXPECT_TRUE(FolderEntries(path(u"data8.xlsx"_s)).isEmpty());
}

TEST_F(WorkbookExportTest, LibraryMessageGoesIntoTheFailureNotTheTerminal)
{
    // A folder in the place of the file the library writes first: libxlsxwriter
    // fails and prints "[ERROR] workbook_close(): Error creating '...'" on
    // standard error. That line stays off standard error; its message follows
    // ours in the failure.
    WriteTable(path(u"data9.csv"_s), {HeaderLine(), PurchasePlanLine().line});
    // The export writes to the .part name first, so a folder there makes the library itself fail,
    // earlier than in the test above.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"data9.xlsx.part"_s));

    // Captures the process's standard error, including what C code prints. The capture must be
    // ended by GetCapturedStderr, so nothing between the two may leave the test.
    testing::internal::CaptureStderr();
    // Stays empty if no failure is raised; the checks on the message then fail. This avoids a FAIL
    // inside the try block, which would return with the capture still running.
    QString message;
    try {
        exportTable(u"data9.csv"_s);
    } catch (const platform::Failure& failure) {
        message = failure.message();
    }
    const std::string standardError = testing::internal::GetCapturedStderr();

    EXPECT_EQ(standardError, "");
    EXPECT_TRUE(message.startsWith(u"Не удалось сохранить книгу Excel "_s +
                                   QDir::toNativeSeparators(path(u"data9.xlsx"_s)) +
                                   u": не удалось создать файл (обычно нет прав на запись в папку) (libxlsxwriter: "_s))
        << message.toStdString();
    // The library's own words are kept, while its [ERROR] prefix is removed.
    EXPECT_TRUE(message.contains(u"Error creating"_s)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"[ERROR]"_s)) << message.toStdString();
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data9.xlsx"_s}));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(QFile::exists(path(u"data9.xlsx"_s)));
}

// A link placed at the name the library writes first, and one at the
// workbook's name, are replaced, never written through.
TEST_F(WorkbookExportTest, LinksAtTheWorkbooksNamesAreNotFollowed)
{
    WriteTable(path(u"data9.csv"_s), {HeaderLine(), PurchasePlanLine().line});
    {
        // The block closes the file, which puts the text on disk before the links are made and the
        // export runs.
        QFile target(path(u"target.txt"_s));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("precious");
    }
    // QFile::link makes the link at its second argument, pointing to the first. Both names the
    // export uses now lead to the same file.
    ASSERT_TRUE(QFile::link(path(u"target.txt"_s), path(u"data9.xlsx.part"_s)));
    ASSERT_TRUE(QFile::link(path(u"target.txt"_s), path(u"data9.xlsx"_s)));
    exportTable(u"data9.csv"_s);
    QFile target(path(u"target.txt"_s));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    // Writing through either link would have changed this text.
    EXPECT_EQ(target.readAll(), QByteArray("precious"));
    // The workbook must be a file of its own with content, and the .part name must be gone after
    // the export.
    EXPECT_FALSE(QFileInfo(path(u"data9.xlsx"_s)).isSymLink());
    EXPECT_GT(QFileInfo(path(u"data9.xlsx"_s)).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(path(u"data9.xlsx.part"_s)));
}

TEST_F(WorkbookExportTest, UnwritableFolderFails)
{
    // Permission bits do not stop the superuser, so the export would succeed and the test would
    // fail for no good reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    WriteTable(path(u"data6.csv"_s), {HeaderLine(), PurchasePlanLine().line});
    // Without the write permission the folder can still be entered and the table read, but no file
    // can be created in it.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    EXPECT_THROW(exportTable(u"data6.csv"_s), platform::Failure);

    // Gives the write permission back so that the temporary folder can be deleted. EXPECT_THROW
    // does not end the test, so this line is reached even when the check above fails.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data6.xlsx"_s}));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(FolderEntries(folder()), QStringList({u"data6.csv"_s}));
}

// A value longer than a cell holds (32767 characters, a surrogate pair being
// one) is cut to the limit in the workbook, never inside a pair, with a log
// line that names its line and column; the table keeps it whole and the
// workbook is written.
struct CutCase {
    const char* name;
    QString value;
    QString kept;
    int characters;
};

TEST_F(WorkbookExportTest, ValueLongerThanACellHoldsIsCutWithALogLine)
{
    // One character outside the basic plane, which takes two UTF-16 units in a QString. Sizes
    // counted in units and in characters therefore differ.
    const QString pair = u"\U0001F600"_s;
    // In the last case 32766 letters and two pairs are 32768 characters. The cut keeps the letters
    // and one pair, 32767 characters but 32768 units. A cut at 32767 units would have left half a
    // pair.
    const CutCase cases[] = {
        {"OneOver", QString(32768, u'Ж'), QString(32767, u'Ж'), 32768},
        {"ThreeMegabytes", QString(3 * 1024 * 1024, u'z'), QString(32767, u'z'), 3 * 1024 * 1024},
        {"PairsCountAsOneCharacter", pair.repeated(32768), pair.repeated(32767), 32768},
        {"PairAtTheLimitIsNotSplit", QString(32766, u'a') + pair + pair, QString(32766, u'a') + pair, 32768},
    };
    // Numbers the files, so each case has a table and a workbook of its own in the shared folder.
    int table = 0;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = u"data%1.csv"_s.arg(++table);
        FixtureLine longLine = PurchasePlanLine();
        // Swaps the value of column 5 for the long one, and the next line does the same in the
        // expected row with the part that is kept.
        longLine.line.replace(u"Поставка бумаги для офиса"_s, c.value);
        longLine.row[4] = TextCell(c.kept);
        WriteTable(path(name), {HeaderLine(), PlanScheduleLine().line, longLine.line});
        // Remembers the table's bytes before the export, for the check that it is left as it was.
        const QByteArray written = testsupport::readFile(path(name));
        // The log belongs to the fixture and would otherwise still hold the lines of the previous
        // case.
        m_log.clear();

        // With an empty opener nothing is opened, and the log has no line about opening.
        const std::vector<output::CutTableCell> cuts =
            output::exportWorkbookWithOpener(folder(), name, logSink(), output::WorkbookOpener());

        // The asserted count makes the access to cuts[0] below valid; one long value must give one
        // entry.
        ASSERT_EQ(cuts.size(), 1U);
        // Lines count from 1 with the header included: header, plan schedule, then the long line.
        // Columns count from 1 as well.
        EXPECT_EQ(cuts[0].line, 3);
        EXPECT_EQ(cuts[0].column, 5);
        EXPECT_EQ(cuts[0].characters, c.characters);
        EXPECT_EQ(m_log,
                  QStringList({kStartLine + u"data%1.xlsx"_s.arg(table),
                               u"Текст строки 3 таблицы, столбец 5, длиннее 32767 знаков (%1): в книге Excel "
                               u"он обрезан до 32767 знаков, в таблице CSV записан целиком"_s.arg(c.characters)}));
        ExpectRow(ReadWorkbook(path(u"data%1.xlsx"_s.arg(table))), 3, longLine.row);
        EXPECT_EQ(testsupport::readFile(path(name)), written);
        // Confirms that the long value really went into the table, so the test cannot pass because
        // the replacement found nothing.
        EXPECT_TRUE(written.contains(c.value.toUtf8()));
    }
}

// The value is exactly at the limit and must arrive uncut. It takes 65534 bytes in UTF-8, so a
// limit applied to bytes would shorten it.
TEST_F(WorkbookExportTest, LongestCellIsWritten)
{
    FixtureLine longLine = PurchasePlanLine();
    longLine.line.replace(u"Поставка бумаги для офиса"_s, QString(32767, u'Ж'));
    longLine.row[4] = TextCell(QString(32767, u'Ж'));
    WriteTable(path(u"data2.csv"_s), {HeaderLine(), longLine.line});

    exportTable(u"data2.csv"_s);

    ExpectRow(ReadWorkbook(path(u"data2.xlsx"_s)), 2, longLine.row);
}

TEST_F(WorkbookExportTest, TableNameWithoutCsvFailsBeforeAnything)
{
    WriteTable(path(u"data1.txt"_s), {HeaderLine()});

    // The name is refused before the start line is logged, unlike a missing table, which fails
    // after it.
    EXPECT_THROW(exportTable(u"data1.txt"_s), platform::Failure);

    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(FolderEntries(folder()), QStringList({u"data1.txt"_s}));
}

// Opening through the desktop shell: the PATH of this test process is pointed
// at a folder that holds a stand-in for xdg-open, or nothing.
class WorkbookShellTest : public WorkbookExportTest {
protected:
    void SetUp() override
    {
        // The base SetUp checks the folder for the tables; this class adds a second one for
        // programs.
        WorkbookExportTest::SetUp();
        ASSERT_TRUE(m_bin.isValid());
        // Saved first, because the next line replaces PATH for the whole process and TearDown puts
        // it back for the tests that follow.
        m_savedPath = qgetenv("PATH");
        // PATH holds this folder alone, so an xdg-open installed on the machine is not found and
        // no real program starts.
        qputenv("PATH", m_bin.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("PATH", m_savedPath); }

    QString recordPath() const { return m_bin.filePath(u"opened.txt"_s); }

    // Writes a script that adds its first argument as a line to the record. It appends, so a
    // second opening adds a line instead of hiding the first. The shell is named by its full path
    // and so does not depend on the changed PATH.
    void installOpener()
    {
        const QString script = m_bin.filePath(u"xdg-open"_s);
        ASSERT_TRUE(testsupport::writeFile(
            script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + recordPath().toLocal8Bit() + "'\n"));
        // The script needs the execute permission, or it could not be started as a program.
        ASSERT_TRUE(
            QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // The stand-in runs detached: wait for its record (generous bound).
    QStringList waitForRecord(int expectedLines)
    {
        // 300 rounds of 100 ms, so the wait ends after about 30 seconds. The record may not exist
        // yet, and failing to open it just means another round.
        for (int i = 0; i < 300; ++i) {
            QFile record(recordPath());
            if (record.open(QIODevice::ReadOnly)) {
                // The record ends with a line end; skipping empty parts keeps that from counting
                // as one more line.
                const QStringList lines = QString::fromLocal8Bit(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
                if (lines.size() >= expectedLines) {
                    // Give a stray second opening the time to show up too.
                    usleep(500 * 1000);
                    // Reads again from the start, since lines may have been added during the
                    // pause.
                    record.seek(0);
                    return QString::fromLocal8Bit(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
                }
            }
            usleep(100 * 1000);
        }
        // An empty list means that the time ran out; the caller's check of the size then fails.
        return {};
    }

    QTemporaryDir m_bin;
    QByteArray m_savedPath;
};

TEST_F(WorkbookShellTest, OpensWithTheShellOnlyWhenAsked)
{
    installOpener();
    WriteTable(path(u"data10.csv"_s), {HeaderLine(), PurchasePlanLine().line});
    WriteTable(path(u"data11.csv"_s), {HeaderLine(), PurchasePlanLine().line});

    // The export that must not open its workbook runs first. If it did open it, the record would
    // get a second line and the size check below would fail.
    output::ExportWorkbook(folder(), u"data10.csv"_s, logSink(), false);
    output::ExportWorkbook(folder(), u"data11.csv"_s, logSink(), true);

    const QStringList opened = waitForRecord(1);
    // On failure the recorded paths are shown, which tells which workbook was opened unexpectedly.
    ASSERT_EQ(opened.size(), 1) << opened.join(u' ').toStdString();
    EXPECT_EQ(QFileInfo(opened.first()), QFileInfo(path(u"data11.xlsx"_s)));
    EXPECT_TRUE(QFileInfo::exists(path(u"data10.xlsx"_s)));
    // Only the export that opens its workbook announces the opening.
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data10.xlsx"_s, kStartLine + u"data11.xlsx"_s, kOpenLine}));
}

TEST_F(WorkbookShellTest, NoProgramToOpenTheWorkbookStillCompletes)
{
    // installOpener is not called here, so the PATH folder is empty and there is no program to
    // find.
    WriteTable(path(u"data12.csv"_s), {HeaderLine(), PurchasePlanLine().line});

    // By then the workbook is already saved, so failing to open it becomes a log line and not an
    // exception.
    EXPECT_NO_THROW(output::ExportWorkbook(folder(), u"data12.csv"_s, logSink(), true));

    // The announcement comes before the attempt, so it is logged here as well, followed by the
    // reason with the full path.
    EXPECT_EQ(m_log, QStringList({kStartLine + u"data12.xlsx"_s, kOpenLine,
                                  u"Не удалось открыть файл "_s + QDir::toNativeSeparators(path(u"data12.xlsx"_s)) +
                                      u": нет программы для файлов .xlsx"_s}));
    ExpectRow(ReadWorkbook(path(u"data12.xlsx"_s)), 2, PurchasePlanLine().row);
}

}  // namespace
