#include "catalogmodel.h"

#include "format/collation.h"

#include <QFont>

CatalogOrder::Key CatalogOrder::keyOf(const CatalogRow &row)
{
    static const QCollator collator = Collation::russian();
    return collator.sortKey(row.name);
}

CatalogModel::CatalogModel(QObject *parent) : CatalogTree(parent)
{
}

QList<CatalogRow> CatalogModel::itemsByName(int withinSection) const
{
    QList<std::pair<const CatalogRow *, const CatalogOrder::Key *>> items;
    forEachItem([&](const CatalogRow &row, const CatalogOrder::Key &key) {
        if (row.isItem() && (withinSection == 0 || isWithin(row.id, withinSection)))
            items.append({&row, &key});
    });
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
    std::optional<CatalogRow> found;
    const std::function<void(int)> search = [&](int parentId) {
        for (int id : childrenOf(parentId)) {
            if (found)
                return;
            const CatalogRow &row = *item(id);
            if (row.isItem() && row.name == name)
                found = row;
            else
                search(id);
        }
    };
    search(0);
    return found;
}

int CatalogModel::columnCount(const QModelIndex &) const
{
    return CatalogColumns::Count;
}

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const CatalogRow &row = itemAt(index);
    switch (role) {
    case Qt::DisplayRole:
        return CatalogColumns::text(row, index.column());
    case Qt::FontRole:
        if (!row.isItem()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == CatalogColumns::Price)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case IdRole:
        return row.id;
    case TipRole:
        return row.tip;
    default:
        return {};
    }
}

QVariant CatalogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return CatalogColumns::caption(section);
}
