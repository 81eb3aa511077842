#pragma once

#include "output/LogSink.h"

#include <QString>
#include <QVariant>

#include <array>

namespace output {

constexpr int kColumnCount = 24;

// One worksheet row made from one line of the positions table: each element a
// QString or a double (columns 9 and 11 where they parse).
using WorkbookRow = std::array<QVariant, kColumnCount>;

// Turns one line of the table file into the 24 values of its worksheet row.
WorkbookRow ConvertTableLine(const QString& line);

// Reads the closed table folder + tableFileName back and writes the workbook
// (same name, ".xlsx") beside it, then opens it with the shell when
// openWithShell is set. Logs "Запускаем формирование файла Excel " + name and
// "Открываем собранный файл". Failures raise platform::Failure.
void ExportWorkbook(const QString& folder, const QString& tableFileName, const LogSink& log, bool openWithShell);

}  // namespace output
