#pragma once

#include "sheetlimits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Finds the block of data around the top-left cell as Excel's current region of A1 does: the
// smallest rectangle from A1 with an empty row below it and an empty column to its right, where
// a cell touching the rectangle even at a corner pulls it wider or longer.
//
// The rows of a sheet arrive in ascending order. Once a row lies below the row just under the
// block, nothing after it can join, and the reader can stop. Only the rows read so far are held,
// so a long sheet costs no more than its block.
class BlockCollector
{
public:
    explicit BlockCollector(const SheetLimits &limits);

    // The next row that has cells (zero-based). False when the block is complete and the row, and
    // every later one, lies outside it. Throws SheetError for a row out of order.
    bool startRow(int row);
    // A cell of the current row (zero-based column). Empty text is no cell. Throws SheetError for
    // a column past the limit or when too many cells are held.
    void addCell(int column, const QString &text);

    // The block, first row first, every row as wide as the block. Throws SheetError when the
    // top-left cell is empty.
    QList<QStringList> takeBlock();
    // Only the size of the block once all rows are given: rows and columns, both zero when the
    // top-left cell is empty.
    std::pair<int, int> blockSize();

private:
    struct Row
    {
        int firstColumn = -1; // the leftmost filled cell, -1 for none
        std::vector<std::pair<int, QString>> cells;
    };

    // Widens and lengthens the block while a filled cell touches it. Every row up to the one just
    // below the block must be complete.
    void grow();
    void checkArea() const;

    SheetLimits m_limits;
    std::vector<Row> m_rows;          // by row index; rows not given stay empty
    std::vector<int> m_firstRowOf;    // by column: the topmost row with a filled cell, or INT_MAX
    int m_currentRow = -1;
    qint64 m_cellsHeld = 0;
    int m_height = 0;                 // rows of the block
    int m_width = 0;                  // columns of the block
};
