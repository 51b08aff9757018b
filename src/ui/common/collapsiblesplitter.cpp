/*
 * A horizontal splitter whose first pane is closed by setting its width to 0 and reopened at a
 * remembered width. Each handle is a ToggleHandle that tells a click from a drag and calls
 * toggle() on a click. setOpen() works out both pane widths. updateHint() runs after each
 * setOpen() and each drag: it sets the handle's tooltip and emits openChanged only when the open
 * state actually flips. m_openWidth holds the width to reopen at, taken from the pane each time it
 * closes after the first placement.
 */
#include "collapsiblesplitter.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// A handle that opens or closes the first pane when clicked without dragging.
class ToggleHandle : public QSplitterHandle
{
public:
    ToggleHandle(Qt::Orientation orientation, CollapsibleSplitter *splitter)
        : QSplitterHandle(orientation, splitter), m_splitter(splitter)
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressedAt = event->position().toPoint();
        m_dragged = false;
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move of more than 3 pixels (Manhattan distance) from the press counts as a drag, so
        // the release will not toggle; smaller jitter still counts as a click.
        if ((event->position().toPoint() - m_pressedAt).manhattanLength() > 3)
            m_dragged = true;
        QSplitterHandle::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QSplitterHandle::mouseReleaseEvent(event);
        // The base class finishes any drag first; only a left-button release with no drag toggles
        // the pane.
        if (!m_dragged && event->button() == Qt::LeftButton)
            m_splitter->toggle();
    }
    void paintEvent(QPaintEvent *event) override
    {
        QSplitterHandle::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        const int x = width() / 2;
        const int y = height() / 2;
        // Seven dots, 4 pixels apart, from 12 above to 12 below the handle's centre.
        for (int dy = -12; dy <= 12; dy += 4)
            painter.drawPoint(x, y + dy);
    }

private:
    CollapsibleSplitter *m_splitter;
    QPoint m_pressedAt;
    bool m_dragged = false;
};

} // namespace

CollapsibleSplitter::CollapsibleSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(true);
    setHandleWidth(8);
    connect(this, &QSplitter::splitterMoved, this, &CollapsibleSplitter::updateHint);
}

QSplitterHandle *CollapsibleSplitter::createHandle()
{
    return new ToggleHandle(orientation(), this);
}

bool CollapsibleSplitter::isOpen() const
{
    // Open means the first pane has a positive width; a splitter with no panes counts as closed.
    return count() > 0 && sizes().value(0) > 0;
}

int CollapsibleSplitter::openWidth() const
{
    return isOpen() ? sizes().value(0) : m_openWidth;
}

void CollapsibleSplitter::setOpen(bool open)
{
    if (count() < 2)
        return;
    QList<int> widths = sizes();
    const int total = widths.value(0) + widths.value(1);
    if (open) {
        // The pane reopens at the remembered width but leaves at least 100 pixels to the second
        // pane, and never gets under 50 itself. With a total of 600 and m_openWidth 200 the first
        // gets 200; with a total of 120 it gets min(200, max(20, 50)) = 50 and the second 70.
        const int first = std::min(m_openWidth, std::max(total - 100, 50));
        widths = {first, std::max(total - first, 1)};
    } else {
        // Before the first placement the pane's width is the splitter's own default, not a width
        // to remember.
        if (m_placed && widths.value(0) > 0)
            m_openWidth = widths.value(0);
        // The second pane takes the whole span, kept at least 1 by the max.
        widths = {0, std::max(total, 1)};
    }
    m_placed = true;
    setSizes(widths);
    updateHint();
}

void CollapsibleSplitter::setClosedHint(const QString &hint)
{
    m_closedHint = hint;
    updateHint();
}

void CollapsibleSplitter::updateHint()
{
    if (count() > 1)
        handle(1)->setToolTip(isOpen() ? QString() : m_closedHint);
    // Emitted only on a change, so the repeated calls from splitterMoved during a drag do not
    // repeat the signal.
    if (isOpen() != m_wasOpen) {
        m_wasOpen = isOpen();
        emit openChanged(m_wasOpen);
    }
}
