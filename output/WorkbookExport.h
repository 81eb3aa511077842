#pragma once

#include "output/LogSink.h"
#include "output/WorkbookRow.h"

#include <QString>

#include <functional>
#include <vector>

namespace output {

// A value of the table that the workbook holds cut (longer than a cell holds).
struct CutTableCell {
    qint64 line = 0;  // the table's line, the header being line 1
    int column = 0;   // 1 to 24
    qsizetype characters = 0;
};

// Opens a finished workbook for the operator; false when no program could open it.
using WorkbookOpener = std::function<bool(const QString& path)>;

// The workbook's file name: the table file name with every ".csv" replaced by
// ".xlsx". Raises platform::Failure when the name holds no ".csv" (the
// workbook would otherwise replace the table).
QString workbookFileName(const QString& tableFileName);

// Reads the closed table folder + tableFileName back, one worksheet row per
// line (convertTableLine with the table's decimal comma), and saves the
// workbook beside it under WorkbookFileName. Logs "Запускаем формирование файла
// Excel " + workbook name first; once the file is saved and when openWithShell
// is set, logs "Открываем собранный файл" and opens it with the shell; when no
// program can open it, logs that and still completes. A text longer than a
// cell holds is cut to the limit in the workbook (the table keeps it whole),
// with a log line "Текст строки N таблицы, столбец C, длиннее …" each; the
// cut cells are returned. Failures raise platform::Failure; then no workbook
// file is left and nothing is opened.
std::vector<CutTableCell> ExportWorkbook(const QString& folder, const QString& tableFileName, const LogSink& log,
                                         bool openWithShell);

// As above, opening the saved workbook with opener; an empty opener opens nothing.
std::vector<CutTableCell> exportWorkbookWithOpener(const QString& folder, const QString& tableFileName,
                                                   const LogSink& log, const WorkbookOpener& opener);

// What a workbook is made of; the files lie in one folder.
struct WorkbookSources {
    // The positions table: the first sheet.
    QString tableFileName;
    // A changes file (ChangesFile.h) for a second sheet "Изменения"; empty: none.
    QString changesFileName;
    // The workbook's name; empty: workbookFileName(tableFileName).
    QString workbookFileName;
};

// As the two above, for a workbook made of sources.
std::vector<CutTableCell> ExportWorkbook(const QString& folder, const WorkbookSources& sources, const LogSink& log,
                                         bool openWithShell);
std::vector<CutTableCell> exportWorkbookFrom(const QString& folder, const WorkbookSources& sources, const LogSink& log,
                                             const WorkbookOpener& opener);

}  // namespace output
