#pragma once

#include "markup/TableGrid.h"
#include "markup/TableRowCutter.h"

#include <QStringView>

#include <memory>
#include <vector>

// Places the cells of table rows into a grid of a given width, row by row.
namespace markup {

// A placed cell's content in the table text: [begin, end).
struct CellText {
    qsizetype begin;
    qsizetype end;
};

class ContentEnds;

class TableFiller {
public:
    // maxColumnFills bounds the columns that cells fill in their own rows,
    // summed over the cells.
    TableFiller(QStringView table, qsizetype width, qint64 maxColumnFills);
    ~TableFiller();
    TableFiller(TableFiller&& other) noexcept;

    // Fills the next row of the grid from the row's text. False when the
    // cells fill more columns than allowed.
    bool fillRow(RowRange range);

    const TableGrid& grid() const { return m_grid; }
    // The cells placed, by the indices the grid's places hold.
    const std::vector<CellText>& cells() const { return m_cells; }

private:
    QStringView m_table;
    TableGrid m_grid;
    std::vector<CellText> m_cells;
    qint64 m_fills = 0;
    qint64 m_maxColumnFills;
    std::unique_ptr<ContentEnds> m_contentEnds;  // buffers reused from row to row
};

}  // namespace markup
