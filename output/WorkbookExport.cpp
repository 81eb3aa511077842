#include "output/WorkbookExport.h"

#include "output/ChangesSheet.h"
#include "output/TableLineReader.h"
#include "output/XlsxWorkbook.h"
#include "platform/Failure.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QThread>

namespace output {

using namespace Qt::StringLiterals;

namespace {

// A row write fails for a value the format cannot hold (too long), a row past
// the end of the sheet, or a lack of memory. Only the last may pass on a later
// try, so a few tries a millisecond apart are enough; then the export fails.
constexpr int kRowWriteTries = 3;

void writeTableLine(XlsxWorkbook& workbook, qint64 lineNumber, const WorkbookRow& row)
{
    QString error;
    for (int attempt = 1; attempt <= kRowWriteTries; ++attempt) {
        if (attempt > 1)
            QThread::msleep(1);
        const platform::Outcome<> written = workbook.writeRow(lineNumber, row);
        if (written)
            return;
        error = written.error();
    }
    throw platform::Failure(u"Не удалось записать строку %1 таблицы в книгу Excel: %2"_s.arg(lineNumber).arg(error));
}

}  // namespace

QString workbookFileName(const QString& tableFileName)
{
    QString name = tableFileName;
    name.replace(u".csv"_s, u".xlsx"_s, Qt::CaseSensitive);
    if (name == tableFileName)
        throw platform::Failure(
            u"Не удалось назвать книгу Excel по файлу таблицы \"%1\": в имени нет \".csv\""_s.arg(tableFileName));
    return name;
}

std::vector<CutTableCell> exportWorkbookWithOpener(const QString& folder, const QString& tableFileName,
                                                   const LogSink& log, const WorkbookOpener& opener)
{
    return exportWorkbookFrom(folder, WorkbookSources{tableFileName, {}, {}}, log, opener);
}

std::vector<CutTableCell> exportWorkbookFrom(const QString& folder, const WorkbookSources& sources, const LogSink& log,
                                             const WorkbookOpener& opener)
{
    std::vector<CutTableCell> cuts;
    const QString workbookName =
        sources.workbookFileName.isEmpty() ? workbookFileName(sources.tableFileName) : sources.workbookFileName;
    log(u"Запускаем формирование файла Excel "_s + workbookName);

    const QDir dir(folder);
    const QString workbookPath = dir.filePath(workbookName);
    XlsxWorkbook workbook(workbookPath);
    for (const int column : kWorkbookTextColumns)
        workbook.setTextColumn(column);
    workbook.setColumnWidth(kWorkbookPriceColumn, kWorkbookPriceColumnWidth);
    // Rows are streamed to disk, so the frozen header is set before them.
    workbook.freezeTopRow();

    TableLineReader table(dir.filePath(sources.tableFileName));
    const QString decimalSeparator = tableDecimalSeparator();
    QString line;
    qint64 lineNumber = 0;
    while (table.readLine(line)) {
        ++lineNumber;
        WorkbookRow row = convertTableLine(line, decimalSeparator);
        for (const CutCell& cell : cutToCellLimit(row)) {
            log(u"Текст строки %1 таблицы, столбец %2, длиннее %3 знаков (%4): в книге Excel он обрезан до %3 "
                u"знаков, в таблице CSV записан целиком"_s.arg(lineNumber)
                    .arg(cell.column)
                    .arg(kWorkbookCellLimit)
                    .arg(cell.characters));
            cuts.push_back(CutTableCell{lineNumber, cell.column, cell.characters});
        }
        writeTableLine(workbook, lineNumber, row);
    }
    if (!sources.changesFileName.isEmpty())
        writeChangesSheet(workbook, dir.filePath(sources.changesFileName));
    workbook.save();

    // Without an opener (tests, a headless run asked not to open) nothing is
    // opened, so nothing is announced.
    if (!opener)
        return cuts;
    log(u"Открываем собранный файл"_s);
    if (!opener(workbookPath))
        log(u"Не удалось открыть файл "_s + QDir::toNativeSeparators(workbookPath) +
            u": нет программы для файлов .xlsx"_s);
    return cuts;
}

std::vector<CutTableCell> ExportWorkbook(const QString& folder, const QString& tableFileName, const LogSink& log,
                                         bool openWithShell)
{
    return ExportWorkbook(folder, WorkbookSources{tableFileName, {}, {}}, log, openWithShell);
}

std::vector<CutTableCell> ExportWorkbook(const QString& folder, const WorkbookSources& sources, const LogSink& log,
                                         bool openWithShell)
{
    return exportWorkbookFrom(folder, sources, log,
                              openWithShell ? WorkbookOpener(platform::openWithShell) : WorkbookOpener());
}

}  // namespace output
