#include "blockcollector.h"

#include "sheeterror.h"

#include <climits>

BlockCollector::BlockCollector(const SheetLimits &limits) : m_limits(limits) {}

bool BlockCollector::startRow(int row)
{
    if (row <= m_currentRow)
        throw SheetError::damaged(QStringLiteral("Строки листа идут не по порядку: строка %1 после строки %2.")
                                      .arg(row + 1)
                                      .arg(m_currentRow + 1));
    grow();
    // The block is anchored at A1: once its first row is passed without a filled A1 there is
    // nothing to find; otherwise a row further down than the one just below the block can no
    // longer touch it.
    if (row > m_height)
        return false;
    m_currentRow = row;
    m_rows.resize(static_cast<std::size_t>(row) + 1);
    m_rows.back().cells.reserve(static_cast<std::size_t>(m_width) + 1);
    return true;
}

void BlockCollector::addCell(int column, const QString &text)
{
    if (column < 0 || column >= m_limits.maxColumns)
        throw SheetError::damaged(QStringLiteral("Ячейка за последним допустимым столбцом листа (столбец %1).")
                                      .arg(column + 1));
    if (text.isEmpty() || m_currentRow < 0)
        return;
    if (++m_cellsHeld > m_limits.maxCells)
        throw SheetError::tooLarge(QStringLiteral("Больше %1 заполненных ячеек.").arg(m_limits.maxCells));
    Row &row = m_rows[static_cast<std::size_t>(m_currentRow)];
    row.cells.emplace_back(column, text);
    if (row.firstColumn < 0 || column < row.firstColumn)
        row.firstColumn = column;
    if (static_cast<std::size_t>(column) >= m_firstRowOf.size())
        m_firstRowOf.resize(static_cast<std::size_t>(column) + 1, INT_MAX);
    int &firstRow = m_firstRowOf[static_cast<std::size_t>(column)];
    if (m_currentRow < firstRow)
        firstRow = m_currentRow;
}

void BlockCollector::grow()
{
    if (m_height == 0) {
        if (m_firstRowOf.empty() || m_firstRowOf[0] != 0)
            return;
        m_height = 1;
        m_width = 1;
    }
    for (;;) {
        // The row just below: a filled cell in the block's columns or at the corner beside them.
        const std::size_t below = static_cast<std::size_t>(m_height);
        if (below < m_rows.size() && m_rows[below].firstColumn >= 0 && m_rows[below].firstColumn <= m_width) {
            ++m_height;
            checkArea();
            continue;
        }
        // The column to the right: a filled cell in the block's rows or at the corner below them.
        const std::size_t right = static_cast<std::size_t>(m_width);
        if (right < m_firstRowOf.size() && m_firstRowOf[right] <= m_height) {
            ++m_width;
            checkArea();
            continue;
        }
        return;
    }
}

void BlockCollector::checkArea() const
{
    if (qint64(m_height) * m_width > m_limits.maxCells)
        throw SheetError::tooLarge(QStringLiteral("Блок данных больше %1 ячеек.").arg(m_limits.maxCells));
}

std::pair<int, int> BlockCollector::blockSize()
{
    grow();
    return {m_height, m_width};
}

QList<QStringList> BlockCollector::takeBlock()
{
    grow();
    if (m_height == 0)
        throw SheetError::emptyFirstCell();
    QList<QStringList> block;
    block.reserve(m_height);
    for (int r = 0; r < m_height; ++r) {
        QStringList line(m_width);
        for (auto &[column, text] : m_rows[static_cast<std::size_t>(r)].cells) {
            if (column < m_width)
                line[column] = std::move(text);
        }
        block.append(std::move(line));
    }
    m_rows.clear();
    m_firstRowOf.clear();
    m_height = 0;
    m_width = 0;
    return block;
}
