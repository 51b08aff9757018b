/*
 * Finds where the cursor goes when the given row is removed, using only QAbstractItemModel calls.
 */
#include "treenavigation.h"

#include <QAbstractItemModel>

namespace TreeNavigation {

QModelIndex neighbourOf(const QModelIndex &index)
{
    if (!index.isValid())
        return {};
    const QAbstractItemModel *model = index.model();
    const QModelIndex parent = index.parent();
    const int row = index.row();
    // Last child: an only child yields its parent, else the previous sibling's deepest last
    // descendant.
    if (row + 1 == model->rowCount(parent)) {
        if (row == 0)
            return parent;
        QModelIndex above = model->index(row - 1, 0, parent);
        while (model->rowCount(above) > 0)
            above = model->index(model->rowCount(above) - 1, 0, above);
        return above;
    }
    // Children are looked up under column 0, whatever column the index is in.
    if (model->rowCount(index.siblingAtColumn(0)) > 0)
        return model->index(0, 0, index.siblingAtColumn(0));
    return model->index(row + 1, 0, parent);
}

} // namespace TreeNavigation
