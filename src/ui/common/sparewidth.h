#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QHeaderView;
class QTableView;
class QWidget;

// Gives the width a table's viewport has beyond its columns to a few chosen columns (the text
// columns), in proportion to their own widths, and takes it back when the viewport narrows. The
// user's own widths stay the base: dragging a column sets its base width.
class SpareWidth : public QObject
{
    Q_OBJECT

public:
    SpareWidth(QTableView *view, const QList<int> &columns);

    // Spreads the spare width again (after columns were shown, hidden or restored).
    void fit();
    // Gives the spare width back: every column at its base width (before the layout is stored).
    void takeBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int baseWidth(int column) const;

    QTableView *m_view;
    QWidget *m_viewport;
    QHeaderView *m_header;
    QList<int> m_columns;
    QHash<int, int> m_share;  // what fit() added to each column
    bool m_fitting = false;
};
