#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QCheckBox;

// Draws the rows of a tree of sections and lines (an estimate's content, the catalog): while
// switched on, the colours of the row kinds behind the rows that are not selected, and grid lines
// at the right and bottom edges of the cells.
class RowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The rows' kinds come from LineKind::Role.
    explicit RowDelegate(QObject *parent = nullptr);

    // Draws as the two settings boxes say, now and whenever they change, repainting the view.
    void follow(const QCheckBox *gridLines, const QCheckBox *colouredRows, QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Rows as high as the lists' (see fitRowsToFont): in a row only as high as its font, the grid
    // line at the bottom covers underscores.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_gridLines = true;
    bool m_colouredRows = true;
};
