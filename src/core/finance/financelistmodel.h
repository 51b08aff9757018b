#pragma once

#include "financerow.h"

#include <QAbstractTableModel>
#include <QList>

// The payments or the expenses of an estimate: "Дата" ("dd.mm.yy"), "Сумма" ("#0.00") and
// "Описание". Read-only.
class FinanceListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColDate, ColSumma, ColPrim, ColumnCount };

    explicit FinanceListModel(QObject *parent = nullptr);

    void setRows(const QList<FinanceRow> &rows);
    const QList<FinanceRow> &rows() const { return m_rows; }
    const FinanceRow &rowAt(int row) const { return m_rows.at(row); }
    // The row of a number, or -1.
    int rowOf(int un) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<FinanceRow> m_rows;
};
