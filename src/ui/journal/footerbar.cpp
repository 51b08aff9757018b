#include "footerbar.h"

#include <QHeaderView>
#include <QPainter>
#include <QtMath>

#include <algorithm>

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

QFont FooterBar::textFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QList<FooterBar::PlacedText> FooterBar::placedTexts() const
{
    // Widths in fractions of a pixel, as eliding measures them; a text's room rounded up.
    const QFontMetricsF metrics(textFont());
    const auto widthOf = [&metrics](const QString &text) { return qCeil(metrics.horizontalAdvance(text)); };
    // The header lies inside the view's frame; the footer lines up with it.
    const int offset = m_header->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    const auto cellOf = [&](int column) {
        return QRect(offset + m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column), height());
    };
    // The margins of a sum inside its cell, and of the label inside its own.
    constexpr int SumLeft = 3;
    constexpr int SumRight = 4;
    constexpr int LabelMargin = 4;

    QList<PlacedText> placed;
    int freeFrom = 0;  // where the free space left of the next sum begins
    const int first = m_header->logicalIndexAt(0);
    if (first >= 0 && !m_sums.contains(first)) {
        const QString label = QStringLiteral("Итого");
        const QRect rect = cellOf(first).adjusted(LabelMargin, 0, -LabelMargin, 0);
        placed.append({rect, label, Qt::AlignLeft | Qt::AlignVCenter});
        freeFrom = rect.left() + widthOf(label) + SumRight + SumLeft;
    }

    QList<int> columns;
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        if (!m_header->isSectionHidden(it.key()))
            columns.append(it.key());
    }
    std::sort(columns.begin(), columns.end(),
              [this](int a, int b) { return m_header->visualIndex(a) < m_header->visualIndex(b); });
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString sum = m_sums.value(columns[i]);
        const int needed = widthOf(sum);
        QRect rect = cellOf(columns[i]).adjusted(SumLeft, 0, -SumRight, 0);
        // Over the empty cells before it first, so that it stays right-aligned under its column;
        // then over those after it, up to the next sum's cell.
        rect.setLeft(std::max(freeFrom, std::min(rect.left(), rect.right() + 1 - needed)));
        if (rect.width() < needed) {
            const int freeTo = i + 1 < columns.size() ? cellOf(columns[i + 1]).left() - SumRight - 1 : width() - SumRight - 1;
            rect.setRight(std::max(rect.right(), std::min(freeTo, rect.left() + needed - 1)));
        }
        placed.append({rect, metrics.elidedText(sum, Qt::ElideLeft, rect.width()), Qt::AlignRight | Qt::AlignVCenter});
        freeFrom = rect.right() + 1 + SumRight + SumLeft;
    }
    return placed;
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(textFont());
    for (const PlacedText &placed : placedTexts())
        painter.drawText(placed.rect, int(placed.alignment), placed.text);
}
