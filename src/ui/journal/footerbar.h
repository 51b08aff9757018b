#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QWidget>

class QHeaderView;

// The "Итого" panel under a list: the sums of some columns, each under its column.
class FooterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FooterBar(QHeaderView *header, QWidget *parent = nullptr);

    void setSums(const QHash<int, QString> &sumsByColumn);
    QString sumText(int column) const { return m_sums.value(column); }

    QSize sizeHint() const override;

    // A text of the footer as it is drawn: the rectangle it is drawn in and what is drawn there.
    struct PlacedText
    {
        QRect rect;
        QString text;
        Qt::Alignment alignment;
    };
    // The label and the sums of the visible columns, left to right. A sum wider than its column
    // reaches over the empty cells before it, then over those after it; where even they are too
    // narrow it is cut on the left and begins with "…", so that a cut number never passes for a
    // whole one.
    QList<PlacedText> placedTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QHeaderView *m_header;
    QHash<int, QString> m_sums;
};
