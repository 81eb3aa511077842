#include "output/XlsxWorkbook.h"

#include "platform/CNumericScope.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"
#include "platform/StandardErrorCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

namespace output {

using namespace Qt::StringLiterals;

namespace {

// The name libxlsxwriter opens files by. Built with MinGW it opens them with
// the C library's fopen, which reads a name in the system's ANSI code page
// (1251 on a Russian Windows, so Cyrillic folders work); elsewhere the file
// system's encoding.
QByteArray nativeName(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toLocal8Bit();
#else
    return QFile::encodeName(path);
#endif
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What a failed call of the library says went wrong, in the log's language.
QString causeOf(lxw_error error)
{
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return u"не хватило памяти"_s;
        case LXW_ERROR_CREATING_XLSX_FILE:
            return u"не удалось создать файл (обычно нет прав на запись в папку)"_s;
        case LXW_ERROR_CREATING_TMPFILE:
            return u"не удалось создать временный файл"_s;
        case LXW_ERROR_READING_TMPFILE:
            return u"не удалось прочитать временный файл"_s;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return u"не удалось упаковать файл .xlsx"_s;
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return u"текст длиннее 32767 знаков"_s;
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return u"строка или столбец за пределами листа"_s;
        default:
            return u"ошибка библиотеки libxlsxwriter: "_s + QString::fromUtf8(lxw_strerror(error));
    }
}

void checkColumn(int column)
{
    if (column < 1 || column > XlsxWorkbook::kMaxColumns)
        throw platform::Failure(
            u"Столбец %1 книги Excel вне столбцов с 1 по %2"_s.arg(column).arg(XlsxWorkbook::kMaxColumns));
}

// The background colours of the fills, as RGB: green for an added line, red
// for a removed one, yellow for a changed value.
lxw_color_t fillColour(CellFill fill)
{
    switch (fill) {
        case CellFill::Added:
            return 0xC6EFCE;
        case CellFill::Removed:
            return 0xFFC7CE;
        case CellFill::Changed:
        case CellFill::None:
            break;
    }
    return 0xFFEB9C;
}

size_t fillIndex(CellFill fill)
{
    return static_cast<size_t>(fill);
}

// One call into libxlsxwriter, made while the object lives. The library prints
// its own messages on standard error ("[ERROR][src/packager.c:1711]: Error
// adding member to zipfile", "[ERROR] workbook_close(): Error creating ...");
// they are kept out of the terminal and handed to the failure that follows
// instead. It also prints numbers (cell values, column widths) with printf, so
// the call writes them the C way: a Russian locale would write "1,5" into the
// file's XML, which no reader takes for a number.
class LibraryCall {
public:
    LibraryCall() : m_capture({QByteArrayLiteral("[ERROR]"), QByteArrayLiteral("[WARNING]")}) {}
    // Messages not asked for go nowhere: never into the terminal.
    ~LibraryCall() { m_capture.take(); }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;

    // What the library printed, without its "[ERROR]" tags and source places,
    // " (libxlsxwriter: ...)" to follow a failure's text; empty when it printed nothing.
    QString messages()
    {
        QStringList texts;
        for (QString line : m_capture.take()) {
            static const QRegularExpression kTags(u"^\\[(ERROR|WARNING)\\](\\[[^\\]]*\\])?:?\\s*"_s);
            line.remove(kTags);
            if (!line.trimmed().isEmpty())
                texts.append(line.trimmed());
        }
        return texts.isEmpty() ? QString() : u" (libxlsxwriter: "_s + texts.join(u"; "_s) + u")"_s;
    }

private:
    platform::CNumericScope m_numbers;
    platform::StandardErrorCapture m_capture;
};

}  // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path)
    : m_path(path), m_partPath(path + u".part"_s), m_tempFolder(nativeName(QDir::tempPath()))
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tempFolder.data();
    options.use_zip64 = LXW_FALSE;
    // The part file is the run's own (its name follows the table's, which the
    // run holds): whatever has its name (a link placed there) is removed, not
    // followed, and the file is made anew before the library writes into it.
    // A folder there is left to the library, which fails on it and says so.
    const QFileInfo standing(m_partPath);
    if (standing.isSymLink() || (standing.exists() && !standing.isDir()))
        QFile::remove(m_partPath);
    if (!QFileInfo(m_partPath).isDir()) {
        platform::Outcome<std::unique_ptr<QFile>> part = platform::createNewFile(m_partPath);
        if (!part)
            throw platform::Failure(u"Не удалось создать книгу Excel %1: %2"_s.arg(displayPath(m_path), part.error()));
        part.value()->close();
    }
    const QByteArray partName = nativeName(m_partPath);
    LibraryCall call;
    m_workbook = workbook_new_opt(partName.constData(), &options);
    if (!m_workbook)
        throw platform::Failure(u"Не удалось создать книгу Excel %1%2"_s.arg(displayPath(m_path), call.messages()));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    for (const CellFill fill : {CellFill::None, CellFill::Added, CellFill::Removed, CellFill::Changed}) {
        for (const bool text : {false, true})
            m_formats[fillIndex(fill)][text ? 1 : 0] = newFormat(text, fill);
    }
    m_textFormat = m_formats[fillIndex(CellFill::None)][1];
    if (!m_sheet || !m_textFormat || !m_formats[fillIndex(CellFill::Changed)][1]) {
        const QString messages = call.messages();
        discard();
        throw platform::Failure(
            u"Не удалось создать книгу Excel %1: не удалось добавить лист (временная папка %2)%3"_s.arg(
                displayPath(m_path), displayPath(QDir::tempPath()), messages));
    }
}

lxw_format* XlsxWorkbook::newFormat(bool text, CellFill fill)
{
    // The plain format without a fill is the library's default: no format.
    if (!text && fill == CellFill::None)
        return nullptr;
    lxw_format* format = workbook_add_format(m_workbook);
    if (!format)
        return nullptr;
    if (text)
        format_set_num_format(format, "@");
    if (fill != CellFill::None) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, fillColour(fill));
    }
    return format;
}

lxw_format* XlsxWorkbook::formatFor(int column, CellFill fill) const
{
    return m_formats[fillIndex(fill)][m_textColumns[static_cast<size_t>(column - 1)] ? 1 : 0];
}

void XlsxWorkbook::addSheet(const QString& name)
{
    const QByteArray sheetName = name.toUtf8();
    LibraryCall call;
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, sheetName.constData());
    if (!sheet)
        throw platform::Failure(
            u"Не удалось добавить лист \"%1\" в книгу Excel %2%3"_s.arg(name, displayPath(m_path), call.messages()));
    m_sheet = sheet;
    m_textColumns = {};
}

XlsxWorkbook::~XlsxWorkbook()
{
    discard();
}

void XlsxWorkbook::discard()
{
    if (m_workbook) {
        LibraryCall call;
        lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
        m_sheet = nullptr;
        m_textFormat = nullptr;
        m_formats = {};
    }
    QFile::remove(m_partPath);
}

void XlsxWorkbook::setTextColumn(int column)
{
    checkColumn(column);
    const auto index = static_cast<lxw_col_t>(column - 1);
    LibraryCall call;
    const lxw_error error = worksheet_set_column(m_sheet, index, index, LXW_DEF_COL_WIDTH, m_textFormat);
    if (error != LXW_NO_ERROR)
        throw platform::Failure(u"Не удалось задать текстовый формат столбцу %1 книги Excel: %2%3"_s.arg(
            QString::number(column), causeOf(error), call.messages()));
    m_textColumns[static_cast<size_t>(column - 1)] = true;
}

void XlsxWorkbook::setColumnWidth(int column, double width)
{
    checkColumn(column);
    const auto index = static_cast<lxw_col_t>(column - 1);
    lxw_format* format = m_textColumns[static_cast<size_t>(column - 1)] ? m_textFormat : nullptr;
    LibraryCall call;
    const lxw_error error = worksheet_set_column(m_sheet, index, index, width, format);
    if (error != LXW_NO_ERROR)
        throw platform::Failure(u"Не удалось задать ширину столбца %1 книги Excel: %2%3"_s.arg(
            QString::number(column), causeOf(error), call.messages()));
}

void XlsxWorkbook::freezeTopRow()
{
    worksheet_freeze_panes(m_sheet, 1, 0);
}

platform::Outcome<> XlsxWorkbook::writeRow(qint64 row, const WorkbookRow& values)
{
    return writeCells(row, values);
}

platform::Outcome<> XlsxWorkbook::writeCells(qint64 row, std::span<const QVariant> values,
                                             std::span<const CellFill> fills)
{
    if (row < 1 || row > kMaxRows)
        return platform::failed(u"лист вмещает только строки с 1 по %1"_s.arg(kMaxRows));
    if (values.size() > static_cast<size_t>(kMaxColumns))
        return platform::failed(u"в строке больше %1 столбцов"_s.arg(kMaxColumns));
    // A row's cells print nothing on standard error but an allocation failure,
    // so they are written without a capture (which would cost a temporary file
    // a row); the numbers of the row before are printed now, the C way.
    const platform::CNumericScope numbers;
    const auto rowIndex = static_cast<lxw_row_t>(row - 1);
    for (size_t index = 0; index < values.size(); ++index) {
        const QVariant& value = values[index];
        const int column = static_cast<int>(index) + 1;
        const auto columnIndex = static_cast<lxw_col_t>(index);
        const CellFill fill = index < fills.size() ? fills[index] : CellFill::None;
        lxw_error error = LXW_NO_ERROR;
        if (value.typeId() == QMetaType::Double) {
            lxw_format* format = fill == CellFill::None ? nullptr : m_formats[fillIndex(fill)][0];
            error = worksheet_write_number(m_sheet, rowIndex, columnIndex, value.toDouble(), format);
        } else {
            const QString text = value.toString();
            lxw_format* format = formatFor(column, fill);
            if (text.isEmpty()) {
                // An empty cell is written only to show its fill.
                if (fill == CellFill::None)
                    continue;
                error = worksheet_write_blank(m_sheet, rowIndex, columnIndex, format);
            } else {
                error = worksheet_write_string(m_sheet, rowIndex, columnIndex, text.toUtf8().constData(), format);
            }
        }
        if (error != LXW_NO_ERROR)
            return platform::failed(u"столбец %1: %2"_s.arg(QString::number(column), causeOf(error)));
    }
    return {};
}

void XlsxWorkbook::save()
{
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_textFormat = nullptr;
    m_formats = {};
    lxw_error error = LXW_NO_ERROR;
    QString messages;
    {
        LibraryCall call;
        error = workbook_close(workbook);
        messages = call.messages();
    }
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_partPath);
        throw platform::Failure(
            u"Не удалось сохранить книгу Excel %1: %2%3"_s.arg(displayPath(m_path), causeOf(error), messages));
    }
    std::error_code renameError;
    std::filesystem::rename(QFileInfo(m_partPath).filesystemFilePath(), QFileInfo(m_path).filesystemFilePath(),
                            renameError);
    if (renameError) {
        QFile::remove(m_partPath);
        throw platform::Failure(u"Не удалось сохранить книгу Excel %1: %2"_s.arg(
            displayPath(m_path), QString::fromLocal8Bit(renameError.message())));
    }
}

}  // namespace output
