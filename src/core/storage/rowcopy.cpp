/*
 * Copies every row of one table from one Database to another. Rows are read with a select of the
 * layout's fields, each value is converted through SqlValue into the form the target stores, and
 * rows are inserted with multi-row inserts of up to 100 rows. The callback hears each batch's row
 * count, and the total is returned.
 */
#include "rowcopy.h"

#include "database.h"
#include "schema.h"
#include "storeerror.h"
#include "values.h"

#include <QSqlError>
#include <QStringList>

#include <optional>

namespace RowCopy {

namespace {

// Rows per insert statement: few round trips to a server, well inside its parameter limits.
constexpr int RowsPerStatement = 100;

QSqlQuery prepareInsert(Database &db, const TableLayout &layout, int rows)
{
    // One placeholder group per row: 3 fields and 2 rows give "(?,?,?),(?,?,?)".
    const QString row = u'(' + QStringList(layout.fields.size(), QStringLiteral("?")).join(u',') + u')';
    return db.prepare(QStringLiteral("insert into %1 (%2) values %3")
                          .arg(layout.name, Schema::columnList(layout), QStringList(rows, row).join(u',')));
}

// A value as read from the source, in the program's own terms and back in the form the target
// stores: a damaged value stops the copy rather than arriving changed.
QVariant converted(const Field &field, const QVariant &value, const QString &table, const Database &to)
{
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return SqlValue::integer(SqlValue::toInteger(value));
    case FieldType::Money:
        return to.boundForm(SqlValue::money(SqlValue::toMoney(value)));
    case FieldType::Text:
        return SqlValue::text(SqlValue::toText(value), field.width);
    case FieldType::Date: {
        const QDate date = SqlValue::toDate(value);
        // A null date passes on as a null; only a non-null value that does not parse stops the
        // copy, with at most its first 40 characters in the message.
        if (!value.isNull() && !date.isValid())
            throw StoreError(QStringLiteral("В таблице %1 поле %2 содержит неверную дату: %3.")
                                 .arg(table, field.name, value.toString().left(40)));
        return SqlValue::date(date);
    }
    }
    return value;
}

} // namespace

qint64 copyTable(Database &from, Database &to, const TableLayout &layout, const RowsCopied &copiedRows)
{
    // pending holds the values of whole rows laid end to end, so dividing its size by width gives
    // the row count.
    const int width = static_cast<int>(layout.fields.size());
    QSqlQuery source = from.exec(QStringLiteral("select %1 from %2").arg(Schema::columnList(layout), layout.name));
    QSqlQuery full = prepareInsert(to, layout, RowsPerStatement);
    QVariantList pending;
    pending.reserve(RowsPerStatement * width);
    qint64 copied = 0;
    const auto flush = [&](QSqlQuery &insert) {
        for (int i = 0; i < pending.size(); ++i)
            insert.bindValue(i, pending.at(i));
        to.execPrepared(insert);
        // For 250 rows: two full statements of 100, then one of 50, so copied ends at 250.
        const qint64 rows = pending.size() / width;
        copied += rows;
        pending.clear();
        if (copiedRows)
            copiedRows(rows);
    };
    while (from.next(source)) {
        for (int column = 0; column < width; ++column)
            pending.append(converted(layout.fields.at(column), source.value(column), layout.name, to));
        if (pending.size() == RowsPerStatement * width)
            flush(full);
    }
    if (!pending.isEmpty()) {
        // The remainder gets a statement prepared for its own row count, since every placeholder
        // of a prepared insert must be bound.
        QSqlQuery last = prepareInsert(to, layout, static_cast<int>(pending.size() / width));
        flush(last);
        last.finish();
    }
    full.finish();
    return copied;
}

} // namespace RowCopy
