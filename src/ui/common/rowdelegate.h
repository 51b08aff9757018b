#pragma once

#include <QStyledItemDelegate>

// Draws the rows of a tree of sections and lines (an estimate's content, the catalog): while
// switched on, the colours of the row kinds behind the rows that are not selected, and grid lines
// at the right and bottom edges of the cells.
class RowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The rows' kinds come from LineKind::Role.
    explicit RowDelegate(QObject *parent = nullptr);

    void setGridLines(bool on) { m_gridLines = on; }
    void setColouredRows(bool on) { m_colouredRows = on; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_gridLines = true;
    bool m_colouredRows = true;
};
