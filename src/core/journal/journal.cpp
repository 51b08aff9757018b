#include "journal.h"

#include "estimate/calculation.h"
#include "storage/database.h"
#include "storage/values.h"

#include <QHash>

namespace {

QHash<int, Money> sumsById(Database &db, const QString &sql)
{
    QHash<int, Money> sums;
    QSqlQuery query = db.exec(sql);
    while (query.next()) {
        if (const std::optional<Money> sum = SqlValue::toMoney(query.value(1)))
            sums.insert(query.value(0).toInt(), *sum);
    }
    return sums;
}

// The total before discount of every estimate: its root line's Price × Koef, multiplied as
// amounts so that it is the same kopeck the editor shows.
QHash<int, Money> estimateTotals(Database &db)
{
    QHash<int, Money> totals;
    QSqlQuery query = db.exec(QStringLiteral("select IdSmeta, Price, Koef from BContent where Tip = 1"));
    while (query.next()) {
        const std::optional<Money> price = SqlValue::toMoney(query.value(1));
        if (!price)
            continue;
        const Money koef = SqlValue::toMoney(query.value(2)).value_or(Money::fromInt(1));
        totals[query.value(0).toInt()] += koef * *price;
    }
    return totals;
}

std::optional<Money> lookup(const QHash<int, Money> &sums, int id)
{
    const auto it = sums.constFind(id);
    return it == sums.cend() ? std::nullopt : std::optional<Money>(*it);
}

} // namespace

namespace Journal {

Money totalAfterDiscount(const std::optional<Money> &summa, const std::optional<Money> &skidka)
{
    return summa ? Calculation::afterDiscount(*summa, skidka) : Money();
}

QList<JournalRow> load(Database &db)
{
    const QHash<int, Money> totals = estimateTotals(db);
    const QHash<int, Money> payments =
        sumsById(db, QStringLiteral("select KodDoc, sum(Summa) as Summa from Oplata group by KodDoc"));
    const QHash<int, Money> expenses =
        sumsById(db, QStringLiteral("select KodDoc, sum(Summa) as Summa from Rashod group by KodDoc"));

    QList<JournalRow> rows;
    rows.reserve(totals.size());  // every estimate has its root line
    QSqlQuery query =
        db.exec(QStringLiteral("select %1 from BSmeta order by DateD, Nn").arg(EstimateHeaders::columns()));
    while (query.next()) {
        JournalRow row;
        row.header = EstimateHeaders::fromQuery(query);
        row.summa = lookup(totals, row.header.id);
        row.sumSmeta = totalAfterDiscount(row.summa, row.header.skidka);
        row.oplata = lookup(payments, row.header.id);
        row.rashod = lookup(expenses, row.header.id);
        rows.append(std::move(row));
    }
    return rows;
}

void deleteEstimate(Database &db, int id)
{
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from BKoef where IdSmeta = ?"), {id});
    db.exec(QStringLiteral("delete from BContent where IdSmeta = ?"), {id});
    db.exec(QStringLiteral("delete from Oplata where KodDoc = ?"), {id});
    db.exec(QStringLiteral("delete from Rashod where KodDoc = ?"), {id});
    db.exec(QStringLiteral("delete from BSmeta where Id = ?"), {id});
    transaction.commit();
}

} // namespace Journal
