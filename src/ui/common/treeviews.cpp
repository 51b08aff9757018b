#include "treeviews.h"

#include <QTreeView>

void collapseRecursively(QTreeView *view, const QModelIndex &index)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(index); ++row)
        collapseRecursively(view, model->index(row, 0, index));
    view->collapse(index);
}
