#include "footerbar.h"

#include <QHeaderView>
#include <QPainter>

FooterBar::FooterBar(QHeaderView *header, QWidget *parent) : QWidget(parent), m_header(header)
{
    setObjectName(QStringLiteral("pItogo"));
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

void FooterBar::setSums(const QHash<int, QString> &sumsByColumn)
{
    m_sums = sumsByColumn;
    update();
}

QSize FooterBar::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // The header lies inside the view's frame; the footer lines up with it.
    const int offset = m_header->mapTo(this->parentWidget(), QPoint(0, 0)).x() - x();
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        const int column = it.key();
        if (m_header->isSectionHidden(column))
            continue;
        const QRect cell(offset + m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column),
                         height());
        painter.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
    const int first = m_header->logicalIndexAt(0);
    if (first >= 0 && !m_sums.contains(first)) {
        const QRect cell(offset + m_header->sectionViewportPosition(first), 0, m_header->sectionSize(first), height());
        painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Итого"));
    }
}
