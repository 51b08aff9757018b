#include "filterheader.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int ButtonWidth = 14;
}

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setSortIndicatorShown(false);
    setSectionsMovable(true);
    setHighlightSections(false);
}

void FilterHeader::setFilterButtonsShown(bool shown)
{
    m_buttonsShown = shown;
    viewport()->update();
}

void FilterHeader::setFilteredColumns(const QSet<int> &columns)
{
    m_filtered = columns;
    viewport()->update();
}

QRect FilterHeader::buttonRectIn(const QRect &section) const
{
    return QRect(section.right() - ButtonWidth - 1, section.top() + 2, ButtonWidth, section.height() - 4);
}

QRect FilterHeader::filterButtonRect(int logicalIndex) const
{
    if (!m_buttonsShown || !m_filterable.contains(logicalIndex) || isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!m_buttonsShown || !m_filterable.contains(logicalIndex))
        return;
    painter->save();
    const QRect button = buttonRectIn(rect);
    const bool filtered = m_filtered.contains(logicalIndex);
    if (filtered)
        painter->fillRect(button, palette().color(QPalette::Highlight).lighter(170));
    // A small downward triangle, drawn in the highlight colour while the column is filtered.
    const QPointF centre = QRectF(button).center();
    const QPolygonF arrow({centre + QPointF(-4, -2), centre + QPointF(4, -2), centre + QPointF(0, 3)});
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(filtered ? palette().color(QPalette::Highlight).darker(130) : palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int logical = logicalIndexAt(event->position().toPoint());
        if (logical >= 0 && filterButtonRect(logical).contains(event->position().toPoint())) {
            emit filterButtonClicked(logical, event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}
