/*
 * Copies a changes file into a new workbook sheet, one row per line, and colours the cells that
 * show what changed. writeChangesSheet prepares the columns and reads the file line by line;
 * convertChangesLine cuts off the two leading fields and leaves the rest to convertTableLine.
 * Change words and column titles are recognised through changeWord and columnsOfText, so both
 * sides share one wording.
 */
#include "output/ChangesSheet.h"

#include "output/ChangesFile.h"
#include "output/TableLineReader.h"
#include "output/WorkbookRow.h"
#include "platform/Failure.h"

#include <QDir>

namespace output {

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kFieldJoint = u"\";\"";
// The table's columns stand this many columns to the right on the sheet.
constexpr int kLeadingColumns = 2;

CellFill fillOfWord(const QString& word)
{
    if (word == changeWord(LineChange::Added))
        return CellFill::Added;
    if (word == changeWord(LineChange::Removed))
        return CellFill::Removed;
    if (word == changeWord(LineChange::Changed))
        return CellFill::Changed;
    // The header line ends up here, as its first title is none of the change words.
    return CellFill::None;
}

}  // namespace

QString changesSheetName()
{
    return u"Изменения"_s;
}

void convertChangesLine(const QString& line, ChangesRow& values, ChangesFills& fills)
{
    // The caller reuses both arrays for every line, so values and fills of the previous row must
    // be cleared first.
    values.fill(QVariant(QString()));
    fills.fill(CellFill::None);
    // '"', the word, '";"', the column titles, '";', then the table line.
    const qsizetype wordEnd = line.indexOf(kFieldJoint);
    const qsizetype titlesEnd = wordEnd < 0 ? -1 : line.indexOf(kFieldJoint, wordEnd + kFieldJoint.size());
    if (wordEnd < 1 || titlesEnd < 0) {
        // A line without both joints is kept whole in the first cell, unfilled, rather than
        // dropped.
        values[0] = line.trimmed();
        return;
    }
    const QString word = line.mid(1, wordEnd - 1).trimmed();
    const QString titles = line.mid(wordEnd + kFieldJoint.size(), titlesEnd - wordEnd - kFieldJoint.size());
    values[0] = word;
    values[1] = titles;
    fills[0] = fillOfWord(word);

    // The last quote of the joint opens the table line, hence the step back by one. In
    // "удалена";"";"a" the joints stand at 8 and 11: the titles are empty and the table line
    // starts at 13.
    const WorkbookRow row = convertTableLine(line.mid(titlesEnd + kFieldJoint.size() - 1));
    for (size_t i = 0; i < row.size(); ++i)
        values[i + kLeadingColumns] = row[i];
    if (fills[0] == CellFill::Changed) {
        // Column 9 of the table, for example, has index 9 - 1 + 2 = 10 here.
        for (const int column : columnsOfText(titles))
            fills[static_cast<size_t>(column) - 1 + kLeadingColumns] = CellFill::Changed;
    }
}

void writeChangesSheet(XlsxWorkbook& workbook, const QString& changesPath)
{
    workbook.addSheet(changesSheetName());
    for (int column = 1; column <= kLeadingColumns; ++column)
        workbook.setTextColumn(column);
    for (const int column : kWorkbookTextColumns)
        workbook.setTextColumn(column + kLeadingColumns);
    workbook.setColumnWidth(kWorkbookPriceColumn + kLeadingColumns, kWorkbookPriceColumnWidth);
    workbook.freezeTopRow();

    TableLineReader changes(changesPath);
    ChangesRow values;
    ChangesFills fills;
    QString line;
    qint64 lineNumber = 0;
    while (changes.readLine(line)) {
        ++lineNumber;
        convertChangesLine(line, values, fills);
        const platform::Outcome<> written = workbook.writeCells(lineNumber, values, fills);
        if (!written) {
            throw platform::Failure(u"Не удалось записать строку %1 файла изменений %2 в книгу Excel: %3"_s.arg(
                QString::number(lineNumber), QDir::toNativeSeparators(changesPath), written.error()));
        }
    }
}

}  // namespace output
