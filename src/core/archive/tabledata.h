#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// The rows of one table as a table file holds them: field names in file order and, for each
// row, one value per field. Text comes as QString, amounts as Money, whole numbers as int,
// dates as QDate, NULL as a null QVariant.
struct TableData
{
    QStringList fields;
    QList<QVariantList> rows;

    // Position of a field, letter case ignored (the older tables spell names freely); -1 when
    // the table has no such field.
    int fieldIndex(QStringView name) const;
};
