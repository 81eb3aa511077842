#pragma once

#include "output/PositionsTable.h"

#include <QString>

// The rows that positions_table_writer writes, and the bytes each must have in
// the file: row n holds n and its column number in every field, with Cyrillic
// text so that fields hold multi-byte characters.
inline QString TestRowValue(int row, int column)
{
    return QStringLiteral("строка %1 поле %2").arg(row).arg(column);
}

inline void WriteTestRow(output::PositionsTable& table, int row)
{
    for (int column = 1; column <= 23; ++column)
        table.WriteField(TestRowValue(row, column), column == 1 || column == 8, column != 8);
    table.WriteLastField(TestRowValue(row, 24));
}

inline QByteArray TestRowBytes(int row)
{
    QByteArray bytes;
    for (int column = 1; column <= 23; ++column) {
        bytes += (column == 1 || column == 8) ? "\" " : "\"";
        bytes += TestRowValue(row, column).toUtf8();
        bytes += "\";";
    }
    bytes += "\"" + TestRowValue(row, 24).toUtf8() + "\"\r\n";
    return bytes;
}
