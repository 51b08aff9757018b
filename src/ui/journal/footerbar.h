#pragma once

#include <QHash>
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHeaderView *m_header;
    QHash<int, QString> m_sums;
};
