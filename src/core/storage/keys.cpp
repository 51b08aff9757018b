#include "keys.h"

#include "database.h"
#include "schema.h"
#include "storeerror.h"

#include <algorithm>
#include <limits>
#include <initializer_list>
#include <optional>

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

// Where the keys of one counter are kept: the table, its key field and, for keys that run per
// estimate, the field naming the estimate (empty for keys of the whole table). Names come only
// from these constants.
struct KeyedTable
{
    QLatin1StringView table;
    QLatin1StringView key;
    QLatin1StringView owner;
};

constexpr KeyedTable Estimates{QLatin1StringView("BSmeta"), QLatin1StringView("Id"), {}};
constexpr KeyedTable CatalogRows{QLatin1StringView("Catalog"), QLatin1StringView("Id"), {}};
constexpr KeyedTable Templates{QLatin1StringView("Presets"), QLatin1StringView("Id"), {}};
constexpr KeyedTable Lines{QLatin1StringView("BContent"), QLatin1StringView("Id"), QLatin1StringView("IdSmeta")};
constexpr KeyedTable LineCoefficients{QLatin1StringView("BKoef"), QLatin1StringView("Id"), QLatin1StringView("IdSmeta")};
constexpr KeyedTable Payments{QLatin1StringView("Oplata"), QLatin1StringView("Un"), QLatin1StringView("KodDoc")};
constexpr KeyedTable Expenses{QLatin1StringView("Rashod"), QLatin1StringView("Un"), QLatin1StringView("KodDoc")};

// The first of `count` keys of a table, or of the owner's part of it (owner 0 for a whole table),
// never given out before: above the largest key in the rows and above the last key the counter
// gave. The counter then holds the last of them.
int take(Database &db, const KeyedTable &t, int owner, qint64 count = 1)
{
    const QString name(t.table);
    const QVariant last = db.scalar(QStringLiteral("select LastKey from KeyCounter where Name = ? and Owner = ?"),
                                    {name, owner});
    qint64 first = t.owner.isEmpty()
                       ? MaxUn(db, QStringLiteral("select max(%1) as MaxUn from %2").arg(t.key, t.table))
                       : MaxUn(db, QStringLiteral("select max(%1) as MaxUn from %2 where %3 = ?").arg(t.key, t.table, t.owner),
                               {owner});
    if (last.isValid())
        first = std::max(first, last.toLongLong() + 1);
    // Counted in 64 bits: the last key may be the largest an int holds.
    const qint64 lastTaken = first + std::max<qint64>(count, 1) - 1;
    if (lastTaken > std::numeric_limits<int>::max())
        throw StoreError(noKeyLeftMessage(), QStringLiteral("%1: %2").arg(name).arg(lastTaken));
    if (last.isValid())
        db.exec(QStringLiteral("update KeyCounter set LastKey = ? where Name = ? and Owner = ?"), {lastTaken, name, owner});
    else
        db.exec(QStringLiteral("insert into KeyCounter (Name, Owner, LastKey) values (?, ?, ?)"), {name, owner, lastTaken});
    return static_cast<int>(first);
}

// The counters of one table: for each owner of its rows (the estimate, or 0 for a whole table),
// or for one owner only, raised where below the largest key and added where missing.
void record(Database &db, const KeyedTable &t, std::optional<int> onlyOwner)
{
    const QString name(t.table);
    const bool whole = t.owner.isEmpty();
    const QString largestOfCounter = whole ? QStringLiteral("(select max(%1) from %2)").arg(t.key, t.table)
                                           : QStringLiteral("(select max(%1) from %2 where %3 = KeyCounter.Owner)")
                                                 .arg(t.key, t.table, t.owner);
    QString raise = QStringLiteral("update KeyCounter set LastKey = %1 where Name = ? and LastKey < %1").arg(largestOfCounter);
    QVariantList raiseValues{name};
    if (onlyOwner) {
        raise += QStringLiteral(" and Owner = ?");
        raiseValues.append(*onlyOwner);
    }
    db.exec(raise, raiseValues);

    QString largestByOwner = whole ? QStringLiteral("select 0 as Owner, max(%1) as Largest from %2").arg(t.key, t.table)
                                   : QStringLiteral("select %1 as Owner, max(%2) as Largest from %3").arg(t.owner, t.key, t.table);
    QVariantList addValues{name};
    if (onlyOwner) {
        largestByOwner += QStringLiteral(" where %1 = ?").arg(t.owner);
        addValues.append(*onlyOwner);
    }
    if (!whole)
        largestByOwner += QStringLiteral(" group by %1").arg(t.owner);
    addValues.append(name);
    db.exec(QStringLiteral("insert into KeyCounter (Name, Owner, LastKey) select cast(? as varchar(30)), m.Owner, m.Largest "
                           "from (%1) m where m.Largest is not null and not exists "
                           "(select 1 from KeyCounter k where k.Name = ? and k.Owner = m.Owner)")
                .arg(largestByOwner),
            addValues);
}

} // namespace

namespace Keys {

int nextEstimateId(Database &db)
{
    return take(db, Estimates, 0);
}

int nextEstimateNumber(Database &db)
{
    const qint64 number = MaxUn(db, QStringLiteral("SELECT MAX(Nn) AS MaxUn FROM bSmeta "
                                                   "WHERE DateD = (select MAX(DateD) from bSmeta)"));
    return static_cast<int>(std::min<qint64>(number, std::numeric_limits<int>::max()));
}

int nextContentId(Database &db, int estimateId)
{
    return take(db, Lines, estimateId);
}

int nextKoefIds(Database &db, int estimateId, int count)
{
    return take(db, LineCoefficients, estimateId, count);
}

int nextCatalogIds(Database &db, qint64 count)
{
    return take(db, CatalogRows, 0, count);
}

int nextPresetId(Database &db)
{
    return take(db, Templates, 0);
}

int nextPaymentUn(Database &db, int estimateId)
{
    return take(db, Payments, estimateId);
}

int nextExpenseUn(Database &db, int estimateId)
{
    return take(db, Expenses, estimateId);
}

void recordRows(Database &db)
{
    for (const KeyedTable &t : {Estimates, CatalogRows, Templates, Lines, LineCoefficients, Payments, Expenses})
        record(db, t, std::nullopt);
}

void recordRowsOfEstimate(Database &db, int estimateId)
{
    for (const KeyedTable &t : {Lines, LineCoefficients})
        record(db, t, estimateId);
}

} // namespace Keys
