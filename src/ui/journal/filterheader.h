#pragma once

#include <QHeaderView>
#include <QSet>

// The list's column headings with a filter button at the right of each filterable column.
// Clicking a heading does not sort.
class FilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit FilterHeader(QWidget *parent = nullptr);

    void setFilterableColumns(const QSet<int> &columns) { m_filterable = columns; }
    void setFilterButtonsShown(bool shown);
    // Columns whose filter is set draw their button marked.
    void setFilteredColumns(const QSet<int> &columns);
    QRect filterButtonRect(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // A filterable column's caption needs room beside its button.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect buttonRectIn(const QRect &section) const;

    QSet<int> m_filterable;
    QSet<int> m_filtered;
    bool m_buttonsShown = true;
};
