/*
 * Each cell is painted in three steps: first the row kind's colour behind unselected rows, then
 * the standard cell, then optional right and bottom grid lines. follow() ties both switches to
 * settings check boxes and repaints the view when they change. sizeHint adds height so the bottom
 * line stays clear of the text.
 */
#include "rowdelegate.h"

#include "estimate/contentline.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPainter>

#include <algorithm>

RowDelegate::RowDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

void RowDelegate::follow(const QCheckBox *gridLines, const QCheckBox *colouredRows, QAbstractItemView *view)
{
    // The flags take the boxes' current state first, and the connections then keep them in step.
    // The view is the connections' context, so they end when the view is destroyed.
    m_gridLines = gridLines->isChecked();
    m_colouredRows = colouredRows->isChecked();
    connect(gridLines, &QCheckBox::toggled, view, [this, view](bool on) {
        m_gridLines = on;
        view->viewport()->update();
    });
    connect(colouredRows, &QCheckBox::toggled, view, [this, view](bool on) {
        m_colouredRows = on;
        view->viewport()->update();
    });
}

void RowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The fill comes before the base paint, so text draws over it. Selected rows keep the style's
    // highlight.
    if (m_colouredRows && !(option.state & QStyle::State_Selected)) {
        const bool section = LineKind::isSection(index.data(LineKind::Role).toInt());
        painter->fillRect(option.rect, section ? QColor(190, 202, 216) : QColor(225, 230, 236));
    }
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_gridLines)
        return;
    // save and restore keep the pen change from leaking into the painting of the next cell.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // For example, a font 14 pixels high gives a row at least 20 pixels high.
    hint.setHeight(std::max(hint.height(), option.fontMetrics.height() + 6));
    return hint;
}
