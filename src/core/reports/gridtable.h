#pragma once

#include "model/cellkind.h"

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

// A list as its window shows it, taken for an export: the shown columns in their order with
// their captions, and every shown row.
struct GridTable
{
    struct Column
    {
        QString caption;
        CellKind kind = CellKind::Text;
    };
    struct Cell
    {
        QString text;    // as shown
        QVariant value;  // the raw value (ExportRoles::Value); invalid where only the text counts
    };

    QString title;
    QList<Column> columns;
    QList<QList<Cell>> rows;

    // The given columns of the model (logical numbers, in the order shown) over all its rows.
    static GridTable fromModel(const QAbstractItemModel &model, const QList<int> &columns, const QString &title);
};
