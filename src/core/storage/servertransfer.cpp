#include "servertransfer.h"

#include "database.h"
#include "schema.h"
#include "serverdatabase.h"
#include "storeerror.h"
#include "values.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ServerTransfer {

namespace {

// The catalog's root and its two fixed sections, as a new database has them.
constexpr int FixedCatalogRows = 3;

QStringList fieldNames(const TableLayout &table)
{
    QStringList names;
    for (const Field &field : table.fields)
        names.append(field.name);
    return names;
}

qint64 rowCount(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
}

// Only the catalog's fixed rows, as the first start on the server leaves them, may be there.
bool holdsData(Database &target)
{
    for (const QString &table : Schema::mainTables()) {
        if (table != u"Catalog" && rowCount(target, table) > 0)
            return true;
    }
    const QVariant largestId = target.scalar(QStringLiteral("select max(Id) from Catalog"));
    return rowCount(target, QStringLiteral("Catalog")) > FixedCatalogRows || largestId.toInt() > FixedCatalogRows;
}

// One stored value in the program's own terms and back in the bound form: a damaged value stops
// the copy rather than arriving changed.
QVariant copiedValue(const Field &field, const QVariant &value, const QString &table)
{
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::SmallInt: return SqlValue::integer(SqlValue::toInteger(value));
    case FieldType::Money: return SqlValue::money(SqlValue::toMoney(value));
    case FieldType::Text: return SqlValue::text(SqlValue::toText(value), field.width);
    case FieldType::Date: {
        const QDate date = SqlValue::toDate(value);
        if (!value.isNull() && !date.isValid())
            throw StoreError(QStringLiteral("В таблице %1 поле %2 содержит неверную дату: %3.")
                                 .arg(table, field.name, value.toString().left(40)));
        return SqlValue::date(date);
    }
    }
    return value;
}

void copyTable(Database &source, Database &target, const TableLayout &table, qint64 &done, qint64 total,
               const Progress &progress)
{
    const QString names = fieldNames(table).join(QStringLiteral(", "));
    QStringList marks;
    marks.fill(QStringLiteral("?"), table.fields.size());
    QSqlQuery insert(target.connection());
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table.name, names, marks.join(QStringLiteral(", ")))))
        throw target.dialect().errorOf(insert.lastError());

    QSqlQuery rows = source.exec(QStringLiteral("select %1 from %2").arg(names, table.name));
    while (rows.next()) {
        for (int i = 0; i < table.fields.size(); ++i)
            insert.addBindValue(target.boundForm(copiedValue(table.fields.at(i), rows.value(i), table.name)));
        if (!insert.exec())
            throw target.dialect().errorOf(insert.lastError());
        ++done;
        if (progress && done % 500 == 0)
            progress(done, total);
    }
    if (progress)
        progress(done, total);
}

} // namespace

Outcome copy(Database &source, Database &target, const Progress &progress)
{
    const ServerDatabase::Contents contents = ServerDatabase::contents(target);
    if (contents == ServerDatabase::Contents::Foreign)
        return Outcome::TargetHoldsOtherTables;
    if (contents == ServerDatabase::Contents::Ours) {
        const QString problem = Schema::problem(target);
        if (!problem.isEmpty())
            throw StoreError(QStringLiteral("База данных на сервере не подходит программе. ") + problem);
        if (holdsData(target))
            return Outcome::TargetHoldsData;
    }

    // Held for writing until the copy ends, so that no workstation changes what is being copied.
    Transaction reading(source);
    qint64 total = 0;
    for (const QString &table : Schema::mainTables())
        total += rowCount(source, table);

    Transaction writing(target);
    if (contents == ServerDatabase::Contents::Empty)
        Schema::create(target);
    else if (Schema::storedVersion(target) < Schema::Version)
        Schema::migrate(target);  // within this transaction, so only when there is something to do
    for (const QString &table : Schema::mainTables())
        target.exec(QStringLiteral("delete from %1").arg(table));
    qint64 done = 0;
    for (const TableLayout &table : Schema::tables())
        copyTable(source, target, table, done, total, progress);
    writing.commit();
    return Outcome::Copied;
}

} // namespace ServerTransfer
