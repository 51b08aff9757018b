#pragma once

#include "journal.h"
#include "model/cellkind.h"

#include <QAbstractTableModel>
#include <QHash>

// The journal list: one row per estimate, the columns in their fixed order, values shown in the
// journal's formats. Read-only.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ColId,
        ColDate,
        ColNn,
        ColCustomer,
        ColObject,
        ColWork,
        ColSumSmeta,
        ColBrigade,
        ColRashod,
        ColOplata,
        ColContractor,
        ColSkidka,
        ColumnCount
    };
    // The raw value of a cell (date, number, amount as double, text), for ordering values. Exports
    // read the same through ExportRoles, none for a total that cannot be read, and each column's
    // CellKind from the header.
    static constexpr int SortRole = Qt::UserRole;

    explicit JournalModel(QObject *parent = nullptr);

    void setRows(QList<JournalRow> rows);
    const JournalRow &rowAt(int row) const { return m_rows.at(row); }
    // The row of an estimate, or -1.
    int rowOfId(int id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString displayText(int row, int column) const;
    // The amount of an amount column (По смете, Расходы, Оплата), nothing when the cell is empty.
    std::optional<Money> amount(int row, int column) const;
    static QString caption(int column);
    static CellKind cellKind(int column);
    // Numbers stand at the right of their cells and under captions at the right.
    static bool isNumber(int column);

private:
    QList<JournalRow> m_rows;
    QHash<int, int> m_rowOfId;
};
