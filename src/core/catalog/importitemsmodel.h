#pragma once

#include "catalogimport.h"

#include <QAbstractTableModel>

// The items of a price list ready for the catalog: "Название", "Ед.изм." and "Цена" ("#0.00").
// Cells may be put right in place; a name cannot be emptied. A row whose price could not be read
// is marked and shows the text it had.
class ImportItemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, EdIzm, Price, ColumnCount };

    // The colour of a row whose price could not be read.
    static QColor unreadableColour();

    explicit ImportItemsModel(QObject *parent = nullptr);

    void setItems(QList<ImportedItem> items);
    void clear() { setItems({}); }
    const QList<ImportedItem> &items() const { return m_items; }
    // The rows whose price could not be read.
    int unreadablePrices() const { return m_unreadable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A name is trimmed and cut to its field; an empty one is refused (nameRequired). A unit is
    // cut to its field. A price is read as the import reads it; one that cannot be read marks the
    // row, an empty one leaves the item without a price.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A cell's name was emptied; the row keeps the name it had.
    void nameRequired(const QModelIndex &index);
    void unreadablePricesChanged(int count);

private:
    void setPrice(ImportedItem &item, const QString &text);

    QList<ImportedItem> m_items;
    int m_unreadable = 0;
};
