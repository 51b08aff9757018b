/*
 * Copies a model into a GridTable. Each requested column gets its caption from the header's
 * display role and its kind from ExportRoles::Kind, or Text when no kind is given. Each row keeps
 * both the shown text and the raw ExportRoles::Value.
 */
#include "gridtable.h"

#include <QAbstractItemModel>

GridTable GridTable::fromModel(const QAbstractItemModel &model, const QList<int> &columns, const QString &title)
{
    GridTable table;
    table.title = title;
    for (const int column : columns) {
        const QVariant kind = model.headerData(column, Qt::Horizontal, ExportRoles::Kind);
        table.columns.append({model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                              kind.isValid() ? static_cast<CellKind>(kind.toInt()) : CellKind::Text});
    }
    // Only top-level rows are taken, since rowCount is called without a parent.
    const int rowCount = model.rowCount();
    table.rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QList<Cell> cells;
        cells.reserve(columns.size());
        for (const int column : columns) {
            const QModelIndex index = model.index(row, column);
            cells.append({index.data(Qt::DisplayRole).toString(), index.data(ExportRoles::Value)});
        }
        table.rows.append(std::move(cells));
    }
    return table;
}
