#include "output/XlsxWorkbook.h"

#include "platform/CNumericScope.h"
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

// The name libxlsxwriter opens files by: UTF-8 on Windows (it converts to wide
// characters itself), the file system's encoding elsewhere.
QByteArray nativeName(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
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
    if (column < 1 || column > kColumnCount)
        throw platform::Failure(u"Столбец %1 книги Excel вне столбцов с 1 по %2"_s.arg(column).arg(kColumnCount));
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
    const QByteArray partName = nativeName(m_partPath);
    LibraryCall call;
    m_workbook = workbook_new_opt(partName.constData(), &options);
    if (!m_workbook)
        throw platform::Failure(u"Не удалось создать книгу Excel %1%2"_s.arg(displayPath(m_path), call.messages()));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    m_textFormat = workbook_add_format(m_workbook);
    if (!m_sheet || !m_textFormat) {
        const QString messages = call.messages();
        discard();
        throw platform::Failure(
            u"Не удалось создать книгу Excel %1: не удалось добавить лист (временная папка %2)%3"_s.arg(
                displayPath(m_path), displayPath(QDir::tempPath()), messages));
    }
    format_set_num_format(m_textFormat, "@");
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
    m_textColumns[column - 1] = true;
}

void XlsxWorkbook::setColumnWidth(int column, double width)
{
    checkColumn(column);
    const auto index = static_cast<lxw_col_t>(column - 1);
    lxw_format* format = m_textColumns[column - 1] ? m_textFormat : nullptr;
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
    if (row < 1 || row > kMaxRows)
        return platform::failed(u"лист вмещает только строки с 1 по %1"_s.arg(kMaxRows));
    // A row's cells print nothing on standard error but an allocation failure,
    // so they are written without a capture (which would cost a temporary file
    // a row); the numbers of the row before are printed now, the C way.
    const platform::CNumericScope numbers;
    const auto rowIndex = static_cast<lxw_row_t>(row - 1);
    for (int column = 1; column <= kColumnCount; ++column) {
        const QVariant& value = values[static_cast<size_t>(column - 1)];
        const auto columnIndex = static_cast<lxw_col_t>(column - 1);
        lxw_error error = LXW_NO_ERROR;
        if (value.typeId() == QMetaType::Double) {
            error = worksheet_write_number(m_sheet, rowIndex, columnIndex, value.toDouble(), nullptr);
        } else {
            const QString text = value.toString();
            if (text.isEmpty())
                continue;
            lxw_format* format = m_textColumns[column - 1] ? m_textFormat : nullptr;
            error = worksheet_write_string(m_sheet, rowIndex, columnIndex, text.toUtf8().constData(), format);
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
