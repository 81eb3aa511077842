#include "output/XlsxWorkbook.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString libraryMessage(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

void checkColumn(int column)
{
    if (column < 1 || column > kColumnCount)
        throw platform::Failure(u"Workbook column %1 is outside columns 1 to %2"_s.arg(column).arg(kColumnCount));
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path)
    : m_path(path), m_partPath(path + u".part"_s), m_tempFolder(nativeName(QDir::tempPath()))
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tempFolder.data();
    options.use_zip64 = LXW_FALSE;
    const QByteArray partName = nativeName(m_partPath);
    m_workbook = workbook_new_opt(partName.constData(), &options);
    if (!m_workbook)
        throw platform::Failure(u"Cannot create the workbook %1"_s.arg(displayPath(m_path)));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    m_textFormat = workbook_add_format(m_workbook);
    if (!m_sheet || !m_textFormat) {
        discard();
        throw platform::Failure(
            u"Cannot create the workbook %1: no worksheet could be added (temporary folder %2)"_s.arg(
                displayPath(m_path), displayPath(QDir::tempPath())));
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
    const lxw_error error = worksheet_set_column(m_sheet, index, index, LXW_DEF_COL_WIDTH, m_textFormat);
    if (error != LXW_NO_ERROR)
        throw platform::Failure(
            u"Cannot format workbook column %1 as text: %2"_s.arg(column).arg(libraryMessage(error)));
    m_textColumns[column - 1] = true;
}

void XlsxWorkbook::setColumnWidth(int column, double width)
{
    checkColumn(column);
    const auto index = static_cast<lxw_col_t>(column - 1);
    lxw_format* format = m_textColumns[column - 1] ? m_textFormat : nullptr;
    const lxw_error error = worksheet_set_column(m_sheet, index, index, width, format);
    if (error != LXW_NO_ERROR)
        throw platform::Failure(
            u"Cannot set the width of workbook column %1: %2"_s.arg(column).arg(libraryMessage(error)));
}

void XlsxWorkbook::freezeTopRow()
{
    worksheet_freeze_panes(m_sheet, 1, 0);
}

platform::Outcome<> XlsxWorkbook::writeRow(qint64 row, const WorkbookRow& values)
{
    if (row < 1 || row > kMaxRows)
        return platform::failed(u"a worksheet holds rows 1 to %1 only"_s.arg(kMaxRows));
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
            return platform::failed(u"column %1: %2"_s.arg(column).arg(libraryMessage(error)));
    }
    return {};
}

void XlsxWorkbook::save()
{
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_textFormat = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_partPath);
        throw platform::Failure(u"Cannot save the workbook %1: %2"_s.arg(displayPath(m_path), libraryMessage(error)));
    }
    std::error_code renameError;
    std::filesystem::rename(QFileInfo(m_partPath).filesystemFilePath(), QFileInfo(m_path).filesystemFilePath(),
                            renameError);
    if (renameError) {
        QFile::remove(m_partPath);
        throw platform::Failure(u"Cannot save the workbook %1: %2"_s.arg(
            displayPath(m_path), QString::fromLocal8Bit(renameError.message())));
    }
}

}  // namespace output
