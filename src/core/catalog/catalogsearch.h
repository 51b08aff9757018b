#pragma once

#include "catalogrow.h"

#include <QAbstractTableModel>
#include <QList>

// The catalog's list in search mode: works and materials only, flat, in the order of their
// names, narrowed by the typed text. The columns are those of the catalog's tree.
class CatalogSearchModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CatalogSearchModel(QObject *parent = nullptr);

    void setRows(QList<CatalogRow> rows);
    // Shows the rows whose lower-cased name starts with (prefix) or contains the text; an empty
    // text shows every row, and a row without a name always passes. With refuseEmpty a text
    // that no row passes is refused: nothing changes and the result is false.
    bool applyFilter(const QString &lowerText, bool prefix, bool refuseEmpty);

    const CatalogRow &rowAt(int row) const { return m_rows.at(m_shown.at(row)); }
    // The shown row of an item, -1 when it is not shown.
    int rowOf(int id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<CatalogRow> m_rows;
    QList<QString> m_lowerNames;
    QList<int> m_shown;
};
