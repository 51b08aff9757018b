/*
 * Paints each cell as usual and then, while grid lines are on, draws its right and bottom edges in
 * the palette's Mid colour. The edges of neighbouring cells together make up the grid.
 */
#include "griddelegate.h"

#include <QPainter>

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_gridLines)
        return;
    // save() and restore() keep the pen change from carrying over into the painting of later
    // cells.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}
