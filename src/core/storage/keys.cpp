#include "keys.h"

#include "database.h"
#include "schema.h"
#include "storeerror.h"

#include <algorithm>
#include <limits>

qint64 MaxUn(Database &db, const QString &query, const QVariantList &params)
{
    QSqlQuery result = db.exec(query, params);
    if (!db.next(result))
        return 1;
    const QVariant largest = result.value(QStringLiteral("MaxUn"));
    if (largest.isNull())
        return 1;
    const qlonglong value = largest.toLongLong();
    return value > 0 ? value + 1 : 1;
}

namespace {

QString noKeyLeftMessage()
{
    return QStringLiteral("Для новых записей не осталось свободных номеров. Обратитесь к администратору базы данных.");
}

// The first of `count` keys of a table, or of the owner's part of it, never given out before:
// above the largest key in the rows (largestQuery, see MaxUn) and above the last key the counter
// gave. The counter then holds the last of them.
int take(Database &db, const QString &table, int owner, const QString &largestQuery, const QVariantList &params,
         qint64 count)
{
    const QVariant last = db.scalar(QStringLiteral("select LastKey from KeyCounter where Name = ? and Owner = ?"),
                                    {table, owner});
    qint64 first = MaxUn(db, largestQuery, params);
    if (last.isValid())
        first = std::max(first, last.toLongLong() + 1);
    // Counted in 64 bits: the last key may be the largest an int holds.
    const qint64 lastTaken = first + std::max<qint64>(count, 1) - 1;
    if (lastTaken > std::numeric_limits<int>::max())
        throw StoreError(noKeyLeftMessage(), QStringLiteral("%1: %2").arg(table).arg(lastTaken));
    if (last.isValid())
        db.exec(QStringLiteral("update KeyCounter set LastKey = ? where Name = ? and Owner = ?"), {lastTaken, table, owner});
    else
        db.exec(QStringLiteral("insert into KeyCounter (Name, Owner, LastKey) values (?, ?, ?)"), {table, owner, lastTaken});
    return static_cast<int>(first);
}

} // namespace

namespace Keys {

int nextEstimateId(Database &db)
{
    return take(db, QStringLiteral("BSmeta"), 0, QStringLiteral("select max(Id) as MaxUn from BSmeta"), {}, 1);
}

int nextEstimateNumber(Database &db)
{
    const qint64 number = MaxUn(db, QStringLiteral("SELECT MAX(Nn) AS MaxUn FROM bSmeta "
                                                   "WHERE DateD = (select MAX(DateD) from bSmeta)"));
    return static_cast<int>(std::min<qint64>(number, std::numeric_limits<int>::max()));
}

int nextContentId(Database &db, int estimateId)
{
    return take(db, QStringLiteral("BContent"), estimateId,
                QStringLiteral("select max(Id) as MaxUn from BContent where IdSmeta = ?"), {estimateId}, 1);
}

int nextKoefIds(Database &db, int estimateId, int count)
{
    return take(db, QStringLiteral("BKoef"), estimateId,
                QStringLiteral("select max(Id) as MaxUn from bKoef where IdSmeta = ?"), {estimateId}, count);
}

int nextCatalogIds(Database &db, qint64 count)
{
    return take(db, QStringLiteral("Catalog"), 0, QStringLiteral("select max(Id) as MaxUn from Catalog"), {}, count);
}

int nextPresetId(Database &db)
{
    return take(db, QStringLiteral("Presets"), 0, QStringLiteral("select max(Id) as MaxUn from Presets"), {}, 1);
}

int nextPaymentUn(Database &db, int estimateId)
{
    return take(db, QStringLiteral("Oplata"), estimateId,
                QStringLiteral("select max(Un) as MaxUn from Oplata where KodDoc = ?"), {estimateId}, 1);
}

int nextExpenseUn(Database &db, int estimateId)
{
    return take(db, QStringLiteral("Rashod"), estimateId,
                QStringLiteral("select max(Un) as MaxUn from Rashod where KodDoc = ?"), {estimateId}, 1);
}

void forgetEstimate(Database &db, int estimateId)
{
    // The counters of whole tables have the owner 0, which no estimate has.
    db.exec(QStringLiteral("delete from KeyCounter where Owner = ? and Owner <> 0"), {estimateId});
}

} // namespace Keys

void PackTable(Database &db, const QString &table)
{
    // Only the program's own table names reach a statement here.
    if (!Schema::mainTables().contains(table, Qt::CaseInsensitive) || db.inTransaction())
        return;
    try {
        for (const QString &statement : db.dialect().packStatements(table))
            db.exec(statement);
    } catch (const StoreError &) {
        // Left as it was; the caller goes on.
    }
}
