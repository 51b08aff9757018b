/*
 * Draws a horizontal header in which each filterable section carries a small drop-down button at
 * its right edge, and turns a left click on that button into filterButtonClicked instead of the
 * header's own press handling. The filterable set, the filtered set and the shown flag live in the
 * header. Painting, size hints and hit testing all read them. One rule, buttonRectIn, places the
 * button both for drawing and for clicks, so what is drawn and what is clicked share one geometry.
 */
#include "filterheader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// Width of the button in pixels; the caption and the size hint reserve this plus a 2-pixel gap.
constexpr int ButtonWidth = 14;
}

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Without clickable sections a press on a heading neither sorts nor selects; movable sections
    // still let the user reorder columns by dragging.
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
    // The button hugs the section's right edge with one pixel free, and two pixels above and
    // below. Example: a section at x 0 and 100 wide has right() 99, so the button spans x 84 to
    // 97.
    return QRect(section.right() - ButtonWidth - 1, section.top() + 2, ButtonWidth, section.height() - 4);
}

QRect FilterHeader::filterButtonRect(int logicalIndex) const
{
    // An empty rectangle contains no point, so for a column without a visible button
    // mousePressEvent's check fails and the press goes to QHeaderView.
    if (!m_buttonsShown || !m_filterable.contains(logicalIndex) || isSectionHidden(logicalIndex))
        return {};
    // Built from the viewport position, so it matches the rect paintSection receives even when the
    // view is scrolled sideways or the columns are reordered.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const bool hasButton = m_buttonsShown && m_filterable.contains(logicalIndex);
    painter->save();
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The caption keeps clear of the filter button, also when it stands at the right.
    if (hasButton)
        option.rect = rect.adjusted(0, 0, -(ButtonWidth + 2), 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
    painter->restore();
    if (!hasButton)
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

QSize FilterHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_filterable.contains(logicalIndex))
        size.rwidth() += ButtonWidth + 2;
    return size;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int logical = logicalIndexAt(event->position().toPoint());
        // logicalIndexAt gives -1 beyond the last section; such a press goes straight to the base
        // class.
        if (logical >= 0 && filterButtonRect(logical).contains(event->position().toPoint())) {
            emit filterButtonClicked(logical, event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}
