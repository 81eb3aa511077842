/*
 * Builds input tables and expected cells for workbook tests, and reads finished workbooks back.
 * TableLine() and WriteTable() make the quoted, semicolon-separated input; ReadWorkbook() has a
 * Python script turn a workbook into JSON and loads that into a ReadBack, whose rows ExpectRow()
 * compares with cells from TextRow() or the single-cell helpers. Problems are reported as gtest
 * failures and not thrown, so a caller carries on with whatever result it got. Rows and columns
 * count from 1 in the calls, while the vectors behind them count from 0.
 */
#include "tests/support/WorkbookTestSupport.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

namespace workbook_test {

using namespace Qt::StringLiterals;

// The titles in column order, 24 of them, so title n stands at index n - 1. The list is built at
// the first call and shared afterwards.
const QStringList& Titles()
{
    static const QStringList titles = {
        u"Ключевая фраза поиска"_s,
        u"Период планирования / финансовый год планирования"_s,
        u"План"_s,
        u"Позиция"_s,
        u"Предмет договора/Объект закупки"_s,
        u"ОКПД. Код"_s,
        u"ОКПД. Наименование"_s,
        u"ОКВЭД"_s,
        u"Количество"_s,
        u"Единица измерения"_s,
        u"Начальная максимальная цена договора / Объём финансового обеспечения, всего"_s,
        u"Регион"_s,
        u"Планируемая дата / год размещения"_s,
        u"Срок исполнения договора"_s,
        u"Статус размещения"_s,
        u"Способ закупки"_s,
        u"Участие субъектов малого и среднего предпринимательства"_s,
        u"Заказчик"_s,
        u"ИНН заказчика"_s,
        u"Контактное лицо"_s,
        u"Телефон"_s,
        u"E-mail"_s,
        u"Тип плана"_s,
        u"Ссылка на план"_s,
    };
    return titles;
}

// The same titles as one quoted line. It is spelled out and not joined from Titles(), so a changed
// title has to be changed in both places.
const QString& HeaderLine()
{
    static const QString line =
        uR"("Ключевая фраза поиска";"Период планирования / финансовый год планирования";"План";"Позиция";)"
        uR"("Предмет договора/Объект закупки";"ОКПД. Код";"ОКПД. Наименование";"ОКВЭД";"Количество";)"
        uR"("Единица измерения";"Начальная максимальная цена договора / Объём финансового обеспечения, всего";)"
        uR"("Регион";"Планируемая дата / год размещения";"Срок исполнения договора";"Статус размещения";)"
        uR"("Способ закупки";"Участие субъектов малого и среднего предпринимательства";"Заказчик";)"
        uR"("ИНН заказчика";"Контактное лицо";"Телефон";"E-mail";"Тип плана";"Ссылка на план")"_s;
    return line;
}

// Two values a and b give "a";"b". Quotes inside a value are not doubled here, so the caller
// passes them already doubled; an empty list gives one empty quoted field.
QString TableLine(const QStringList& values)
{
    return u"\""_s + values.join(u"\";\""_s) + u"\""_s;
}

// lineEnd follows each line, the last one too. A failed write ends only this function, and the
// calling test runs on with the failure recorded.
void WriteTable(const QString& path, const QStringList& lines, const QString& lineEnd, bool withBom)
{
    QByteArray bytes;
    if (withBom)
        bytes.append("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes.append((line + lineEnd).toUtf8());
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
}

Cell EmptyCell()
{
    return {};
}

Cell TextCell(const QString& value)
{
    // The format is left empty because ExpectRow() derives the wanted one from the kind and the
    // column.
    return {Cell::Kind::Text, value, 0, {}, {}};
}

Cell NumberCell(double value)
{
    return {Cell::Kind::Number, {}, value, {}, {}};
}

// By Titles() these are the search phrase, the plan, the position, the two classifier codes, the
// customer's INN and the telephone: values made of digits that a spreadsheet might otherwise take
// for numbers, and free text beside them.
bool IsTextColumn(int column)
{
    return column == 1 || column == 3 || column == 4 || column == 6 || column == 8 || column == 19 || column == 21;
}

// Pads to the full 24 columns: three filled values give three text cells and 21 empty ones. An
// empty string also becomes an empty cell, and values past the 24th are ignored.
std::vector<Cell> TextRow(const QStringList& values)
{
    std::vector<Cell> cells;
    for (int column = 1; column <= 24; ++column) {
        const QString value = column <= values.size() ? values.at(column - 1) : QString();
        cells.push_back(value.isEmpty() ? EmptyCell() : TextCell(value));
    }
    return cells;
}

// The size checks are ASSERTs because the loop below indexes both rows; cell differences are
// EXPECTs, so one call reports each wrong column. row starts at 1.
void ExpectRow(const ReadBack& workbook, int row, const std::vector<Cell>& expected)
{
    ASSERT_EQ(expected.size(), 24u);
    ASSERT_LE(row, static_cast<int>(workbook.rows.size())) << "the workbook has no row " << row;
    const std::vector<Cell>& actual = workbook.rows.at(static_cast<size_t>(row - 1));
    ASSERT_EQ(actual.size(), 24u);
    for (int column = 1; column <= 24; ++column) {
        SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
        const Cell& want = expected.at(static_cast<size_t>(column - 1));
        const Cell& got = actual.at(static_cast<size_t>(column - 1));
        switch (want.kind) {
            case Cell::Kind::Empty:
                EXPECT_EQ(got.kind, Cell::Kind::Empty) << "holds \"" << got.text.toStdString() << "\" / " << got.number;
                break;
            case Cell::Kind::Text:
                EXPECT_EQ(got.kind, Cell::Kind::Text) << "expected text \"" << want.text.toStdString() << "\"";
                EXPECT_EQ(got.text.toStdString(), want.text.toStdString());
                break;
            case Cell::Kind::Number:
                EXPECT_EQ(got.kind, Cell::Kind::Number)
                    << "expected the number " << want.number << ", got text \"" << got.text.toStdString() << "\"";
                EXPECT_DOUBLE_EQ(got.number, want.number);
                break;
        }
        // Text in column 4 must have the format "@", text in column 5 "General". A number must
        // have "General" in any column, even a text one, and the format of an empty cell is not
        // checked.
        if (want.kind == Cell::Kind::Text && IsTextColumn(column)) {
            EXPECT_EQ(got.numberFormat.toStdString(), "@");
        } else if (want.kind != Cell::Kind::Empty) {
            EXPECT_EQ(got.numberFormat.toStdString(), "General");
        }
    }
}

QString ReadBack::columnNumberFormat(int column) const
{
    // The JSON object is keyed by the column number as text, "1" for the first. A column without
    // an entry has the default format, while an entry without number_format gives an empty string.
    const QJsonValue settings = columns.value(QString::number(column));
    if (!settings.isObject())
        return u"General"_s;
    return settings.toObject().value(u"number_format"_s).toString();
}

std::optional<double> ReadBack::columnWidth(int column) const
{
    const QJsonValue settings = columns.value(QString::number(column));
    if (!settings.isObject())
        return std::nullopt;
    const QJsonValue width = settings.toObject().value(u"width"_s);
    // A column that is listed without a numeric width gives the same nullopt as one that is not
    // listed.
    if (!width.isDouble())
        return std::nullopt;
    return width.toDouble();
}

namespace {

Cell toCell(const QJsonObject& json)
{
    Cell cell;
    const QJsonValue value = json.value(u"value"_s);
    const QString type = json.value(u"type"_s).toString();
    cell.numberFormat = json.value(u"number_format"_s).toString();
    cell.fill = json.value(u"fill"_s).toString();
    // Tested before the type, so a cell without a value is Empty whatever type it carries; it
    // keeps its format and fill.
    if (value.isNull() || value.isUndefined()) {
        cell.kind = Cell::Kind::Empty;
    } else if (type == u"s"_s && value.isString()) {
        cell.kind = Cell::Kind::Text;
        cell.text = value.toString();
    } else if (type == u"n"_s && value.isDouble()) {
        cell.kind = Cell::Kind::Number;
        cell.number = value.toDouble();
    } else {
        // A formula, a boolean or anything else the export never writes.
        ADD_FAILURE() << "unexpected cell of type " << type.toStdString() << ": "
                      << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
        cell.kind = Cell::Kind::Text;
        cell.text = u"<type "_s + type + u">"_s;
    }
    return cell;
}

}  // namespace

ReadBack ReadWorkbook(const QString& path)
{
    return ReadWorkbook(path, 0);
}

ReadBack ReadWorkbook(const QString& path, int sheet)
{
    ReadBack result;
    QProcess reader;
    // The tests pin locales that may not be installed; the JSON is UTF-8 whatever the locale.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PYTHONIOENCODING"_s, u"utf-8"_s);
    reader.setProcessEnvironment(environment);
    reader.start(u"/usr/bin/python3"_s, {QString::fromUtf8(WORKBOOK_READER_SCRIPT), path, QString::number(sheet)});
    // waitForFinished also returns false when python3 could not start, and the exit code means
    // something only after a normal exit, hence this order. The result stays empty on failure, so
    // a later ExpectRow() stops at its row check.
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "the workbook reader failed on " << path.toStdString() << ": "
                      << reader.errorString().toStdString() << "\n"
                      << reader.readAllStandardError().toStdString();
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parseError);
    // A parse error leaves a null document, so this one check covers broken JSON as well as JSON
    // of another shape.
    if (!document.isObject()) {
        ADD_FAILURE() << "the workbook reader wrote no JSON object: " << parseError.errorString().toStdString();
        return result;
    }
    const QJsonObject root = document.object();
    for (const QJsonValue& name : root.value(u"sheets"_s).toArray())
        result.sheets.append(name.toString());
    // Missing keys turn into empty strings, zeros and empty arrays here without a failure of their
    // own.
    result.freezePanes = root.value(u"freeze_panes"_s).toString();
    result.maxRow = root.value(u"max_row"_s).toInt();
    result.maxColumn = root.value(u"max_column"_s).toInt();
    result.columns = root.value(u"columns"_s).toObject();
    for (const QJsonValue& row : root.value(u"rows"_s).toArray()) {
        std::vector<Cell> cells;
        for (const QJsonValue& cell : row.toArray())
            cells.push_back(toCell(cell.toObject()));
        result.rows.push_back(std::move(cells));
    }
    return result;
}

QStringList FolderEntries(const QString& folder)
{
    // Lists subfolders and hidden files too, so that leftovers show up, and sorts by name, so that
    // the result does not depend on the file system's order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace workbook_test
