#pragma once

#include "catalogrow.h"
#include "model/treemodel.h"

#include <QCollatorSortKey>

// Siblings of the catalog stand in the order of their names, as a Russian reader expects.
struct CatalogOrder
{
    using Key = QCollatorSortKey;
    static Key keyOf(const CatalogRow &row);
    static bool before(const Key &a, const Key &b) { return a.compare(b) < 0; }
};
using CatalogTree = TreeModel<CatalogRow, CatalogOrder>;

// The price catalog as a tree: "Название", "Ед.изм", "Стоимость". Sections are bold.
class CatalogModel : public CatalogTree
{
    Q_OBJECT

public:
    static constexpr int IdRole = CatalogColumns::IdRole;
    static constexpr int TipRole = LineKind::Role;

    explicit CatalogModel(QObject *parent = nullptr);

    // The works and materials, in the order of their names; only those below the given section
    // when one is given.
    QList<CatalogRow> itemsByName(int withinSection = 0) const;
    // The first work or material, in the order the tree shows them, named exactly so.
    std::optional<CatalogRow> findItem(const QString &name) const;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool isLeaf(const CatalogRow &row) const override { return row.isItem(); }
};
