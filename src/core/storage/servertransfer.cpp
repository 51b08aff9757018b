#include "servertransfer.h"

#include "database.h"
#include "rowcopy.h"
#include "schema.h"
#include "serverdatabase.h"
#include "storeerror.h"

namespace ServerTransfer {

namespace {

// The catalog's root and its two fixed sections, as a new database has them.
constexpr int FixedCatalogRows = 3;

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

} // namespace

Outcome copy(Database &source, Database &target, const Progress &progress)
{
    // The target is checked inside the transaction that fills it: a workstation that writes to it
    // meanwhile waits for the copy, rather than having its rows deleted by it.
    Transaction writing(target);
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

    if (contents == ServerDatabase::Contents::Empty)
        Schema::create(target);
    else if (Schema::storedVersion(target) < Schema::Version)
        Schema::migrate(target);  // within this transaction, so only when there is something to do
    for (const QString &table : Schema::mainTables())
        target.exec(QStringLiteral("delete from %1").arg(table));
    qint64 done = 0;
    for (const TableLayout &table : Schema::tables()) {
        RowCopy::copyTable(source, target, table, [&](qint64 rows) {
            done += rows;
            if (progress)
                progress(done, total);
        });
    }
    // The keys given out go along, so that none is given again on the server either.
    target.exec(QStringLiteral("delete from %1").arg(Schema::keysTable().name));
    RowCopy::copyTable(source, target, Schema::keysTable());
    writing.commit();
    return Outcome::Copied;
}

} // namespace ServerTransfer
