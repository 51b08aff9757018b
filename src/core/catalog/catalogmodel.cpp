/*
 * Orders and reads the catalog tree for the windows. Each row's sort key is its name's Russian
 * collation key. itemsByName gathers items, either from the whole tree or from one section's
 * subtree, and sorts them by that key with Id breaking ties. findItem walks the subtrees of the
 * top rows in turn. Columns, cell data and captions come from CatalogColumns.
 */
#include "catalogmodel.h"

#include "format/collation.h"
#include "model/alignment.h"

#include <QSet>

CatalogOrder::Key CatalogOrder::keyOf(const CatalogRow &row)
{
    // Built once, on the first call, and used for every key after that.
    static const QCollator collator = Collation::russian();
    return collator.sortKey(row.name);
}

CatalogModel::CatalogModel(QObject *parent) : CatalogTree(parent)
{
}

QList<CatalogRow> CatalogModel::itemsByName(int withinSection) const
{
    QSet<int> within;
    // Zero means the whole catalog; the set turns the subtree into constant-time lookups.
    if (withinSection != 0) {
        const QList<int> ids = subtreeOf(withinSection);
        within = QSet<int>(ids.cbegin(), ids.cend());
    }
    QList<std::pair<const CatalogRow *, const CatalogOrder::Key *>> items;
    forEachItem([&](const CatalogRow &row, const CatalogOrder::Key &key) {
        if (row.isItem() && (withinSection == 0 || within.contains(row.id)))
            items.append({&row, &key});
    });
    // Equal keys fall back to Id, so two rows named alike with Ids 7 and 3 always come out as 3,
    // then 7.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        const int order = a.second->compare(*b.second);
        return order != 0 ? order < 0 : a.first->id < b.first->id;
    });
    QList<CatalogRow> rows;
    rows.reserve(items.size());
    for (const auto &[row, key] : items)
        rows.append(*row);
    return rows;
}

std::optional<CatalogRow> CatalogModel::findItem(const QString &name) const
{
    // Returns on the first exact, case-sensitive match in this walk, so a later duplicate name is
    // never reached.
    for (int top : childrenOf(0)) {
        for (int id : subtreeOf(top)) {
            const CatalogRow &row = *item(id);
            if (row.isItem() && row.name == name)
                return row;
        }
    }
    return std::nullopt;
}

int CatalogModel::columnCount(const QModelIndex &) const
{
    return CatalogColumns::Count;
}

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    return index.isValid() ? CatalogColumns::data(itemAt(index), index.column(), role) : QVariant();
}

QVariant CatalogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The price column's caption is aligned as a number column, the others as text.
    if (role == Qt::TextAlignmentRole)
        return captionAlignment(section == CatalogColumns::Price);
    return role == Qt::DisplayRole ? QVariant(CatalogColumns::caption(section)) : QVariant();
}
