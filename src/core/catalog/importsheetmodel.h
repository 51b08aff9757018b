#pragma once

#include "catalogimport.h"
#include "importmapping.h"

#include <QAbstractTableModel>

// A price list as read from its file, before it becomes catalog items: one column per column of
// the sheet under its title, the columns taken by the name, the unit and the price in their
// colours. Cells may be put right in place; rows are neither added nor removed.
class ImportSheetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ImportSheetModel(QObject *parent = nullptr);

    void setSheet(ImportSheet sheet);
    void clear() { setSheet({}); }
    const ImportSheet &sheet() const { return m_sheet; }
    // Colours the columns the mapping takes.
    void setMapping(const ImportMapping &mapping);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ImportSheet m_sheet;
    ImportMapping m_mapping;
};
