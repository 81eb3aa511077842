#pragma once

#include "output/LogSink.h"
#include "output/WorkbookRow.h"

#include <QString>

#include <functional>

namespace output {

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
// program can open it, logs that and still completes. Failures raise platform::Failure;
// then no workbook file is left and nothing is opened.
void ExportWorkbook(const QString& folder, const QString& tableFileName, const LogSink& log, bool openWithShell);

// As above, opening the saved workbook with opener; an empty opener opens nothing.
void exportWorkbookWithOpener(const QString& folder, const QString& tableFileName, const LogSink& log,
                              const WorkbookOpener& opener);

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
void ExportWorkbook(const QString& folder, const WorkbookSources& sources, const LogSink& log, bool openWithShell);
void exportWorkbookFrom(const QString& folder, const WorkbookSources& sources, const LogSink& log,
                        const WorkbookOpener& opener);

}  // namespace output
