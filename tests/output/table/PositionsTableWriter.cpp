// Writes rows into a positions table until it is killed (or, as a bound, after
// 200000 rows). Used by the test that kills a writing process and then reads
// what it left.
// Usage: positions_table_writer FOLDER TICK

#include "output/PositionsTable.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

#include "TableWriterRows.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: positions_table_writer FOLDER TICK\n");
        return 2;
    }
    output::PositionsTable table;
    table.OpenPositionsTable(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), {});
    for (int row = 0; row < 200000; ++row)
        WriteTestRow(table, row);
    return 0;
}
