#include "rowcopy.h"

#include "database.h"
#include "schema.h"
#include "values.h"

#include <QSqlError>
#include <QStringList>

#include <optional>

namespace RowCopy {

namespace {

// Rows per insert statement: few round trips to a server, well inside its parameter limits.
constexpr int RowsPerStatement = 100;

QString columnsOf(const TableLayout &layout)
{
    QStringList names;
    for (const Field &field : layout.fields)
        names.append(field.name);
    return names.join(QStringLiteral(", "));
}

QSqlQuery prepareInsert(Database &db, const TableLayout &layout, int rows)
{
    const QString row = u'(' + QStringList(layout.fields.size(), QStringLiteral("?")).join(u',') + u')';
    QSqlQuery insert(db.connection());
    insert.setForwardOnly(true);
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values %3")
                            .arg(layout.name, columnsOf(layout), QStringList(rows, row).join(u','))))
        throw db.dialect().errorOf(insert.lastError());
    return insert;
}

// A value as read from the source, in the form the target stores.
QVariant converted(const Field &field, const QVariant &value, const Database &to)
{
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Money:
        return to.boundForm(SqlValue::money(SqlValue::toMoney(value)));
    case FieldType::Date:
        return SqlValue::date(SqlValue::toDate(value));
    case FieldType::Integer:
    case FieldType::SmallInt:
        return *SqlValue::toInteger(value);
    case FieldType::Text:
        return value.toString();
    }
    return value;
}

} // namespace

qint64 copyTable(Database &from, Database &to, const TableLayout &layout)
{
    const int width = static_cast<int>(layout.fields.size());
    QSqlQuery source = from.exec(QStringLiteral("select %1 from %2").arg(columnsOf(layout), layout.name));
    QSqlQuery full = prepareInsert(to, layout, RowsPerStatement);
    QVariantList pending;
    pending.reserve(RowsPerStatement * width);
    qint64 copied = 0;
    const auto flush = [&](QSqlQuery &insert) {
        for (int i = 0; i < pending.size(); ++i)
            insert.bindValue(i, pending.at(i));
        if (!insert.exec())
            throw to.dialect().errorOf(insert.lastError());
        copied += pending.size() / width;
        pending.clear();
    };
    while (source.next()) {
        for (int column = 0; column < width; ++column)
            pending.append(converted(layout.fields.at(column), source.value(column), to));
        if (pending.size() == RowsPerStatement * width)
            flush(full);
    }
    if (!pending.isEmpty()) {
        QSqlQuery last = prepareInsert(to, layout, static_cast<int>(pending.size() / width));
        flush(last);
        last.finish();
    }
    full.finish();
    return copied;
}

} // namespace RowCopy
