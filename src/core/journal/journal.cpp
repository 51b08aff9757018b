#include "journal.h"

#include "estimate/calculation.h"
#include "journal/estimateheader.h"
#include "storage/database.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QHash>

namespace {

// The condition that limits a statement to one estimate, when only one is read.
QString onlyOne(const std::optional<int> &only, const QString &condition)
{
    return only ? condition : QString();
}

QVariantList valuesOf(const std::optional<int> &only)
{
    return only ? QVariantList{*only} : QVariantList{};
}

// The sum of each estimate's payments (Oplata) or expenses (Rashod).
QHash<int, Money> sumsById(Database &db, const QString &table, const std::optional<int> &only)
{
    QHash<int, Money> sums;
    QSqlQuery query = db.exec(QStringLiteral("select KodDoc, sum(Summa) as Summa from %1%2 group by KodDoc")
                                  .arg(table, onlyOne(only, QStringLiteral(" where KodDoc = ?"))),
                              valuesOf(only));
    while (db.next(query)) {
        if (const std::optional<Money> sum = SqlValue::toMoney(query.value(1)))
            sums.insert(query.value(0).toInt(), *sum);
    }
    return sums;
}

// The root line of an estimate as stored; read as amounts only when its row is built, so that one
// damaged value spoils one row, not the journal.
struct RootLine
{
    QVariant price;
    QVariant koef;
};

QHash<int, RootLine> rootLines(Database &db, const std::optional<int> &only = std::nullopt)
{
    QHash<int, RootLine> roots;
    QSqlQuery query = db.exec(QStringLiteral("select IdSmeta, Price, Koef from BContent where Tip = 1%1")
                                  .arg(onlyOne(only, QStringLiteral(" and IdSmeta = ?"))),
                              valuesOf(only));
    while (db.next(query))
        roots.insert(query.value(0).toInt(), {query.value(1), query.value(2)});
    return roots;
}

std::optional<Money> lookup(const QHash<int, Money> &sums, int id)
{
    const auto it = sums.constFind(id);
    return it == sums.cend() ? std::nullopt : std::optional<Money>(*it);
}

// The header and the totals of one estimate. A value that cannot be read leaves the amounts empty
// and says why.
JournalRow rowOf(const QSqlQuery &query, const QHash<int, RootLine> &roots)
{
    JournalRow row;
    try {
        row.header = EstimateHeaders::fromQuery(query);
        const auto root = roots.constFind(row.header.id);
        if (root == roots.cend())
            return row;
        const std::optional<Money> price = SqlValue::toMoney(root->price);
        if (!price)
            return row;
        const Money koef = SqlValue::toMoney(root->koef).value_or(Money::fromInt(1));
        const Calculation::EstimateTotal total = Calculation::estimateTotal(*price, koef, row.header.skidka);
        row.summa = total.beforeDiscount;
        row.sumSmeta = total.afterDiscount;
    } catch (const StoreError &error) {
        row.problem = error.message();
    } catch (const MoneyError &error) {
        row.problem = error.message();
    }
    if (!row.problem.isEmpty()) {
        row.header = EstimateHeaders::textsOf(query);
        row.summa.reset();
        row.sumSmeta = Money();
    }
    return row;
}

// The journal's rows: of every estimate, or of only one. Its four reads are of one state, so that
// an estimate another workstation adds meanwhile is not shown without its totals.
QList<JournalRow> rowsOf(Database &db, const std::optional<int> &only)
{
    const ReadSnapshot snapshot(db);
    const QHash<int, RootLine> roots = rootLines(db, only);
    const QHash<int, Money> payments = sumsById(db, QStringLiteral("Oplata"), only);
    const QHash<int, Money> expenses = sumsById(db, QStringLiteral("Rashod"), only);

    QList<JournalRow> rows;
    rows.reserve(roots.size());  // every estimate has its root line
    QSqlQuery query = db.exec(QStringLiteral("select %1 from BSmeta%2 order by DateD, Nn")
                                  .arg(EstimateHeaders::columns(), onlyOne(only, QStringLiteral(" where Id = ?"))),
                              valuesOf(only));
    while (db.next(query)) {
        JournalRow row = rowOf(query, roots);
        row.oplata = lookup(payments, row.header.id);
        row.rashod = lookup(expenses, row.header.id);
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

namespace Journal {

QList<JournalRow> load(Database &db)
{
    return rowsOf(db, std::nullopt);
}

std::optional<JournalRow> row(Database &db, int id)
{
    const QList<JournalRow> rows = rowsOf(db, id);
    return rows.isEmpty() ? std::nullopt : std::optional<JournalRow>(rows.first());
}

QList<JournalRow> loadHolding(Database &db, const QString &lineName)
{
    const ReadSnapshot snapshot(db);
    const QHash<int, RootLine> roots = rootLines(db);
    QList<JournalRow> rows;
    QSqlQuery query = db.exec(QStringLiteral("select %1 from BSmeta where Id in "
                                             "(select IdSmeta from BContent where (Name = ?) and (Tip <> 1)) "
                                             "order by DateD, Nn")
                                  .arg(EstimateHeaders::columns()),
                              {lineName});
    while (db.next(query))
        rows.append(rowOf(query, roots));
    return rows;
}

void deleteEstimate(Database &db, const JournalRow &shown)
{
    const int id = shown.header.id;
    Transaction transaction(db);
    const std::optional<JournalRow> stored = row(db, id);
    if (!stored)
        throw StoreError(EstimateHeaders::deletedElsewhereMessage());
    if (*stored != shown)
        throw StoreError(changedElsewhereMessage());
    db.exec(QStringLiteral("delete from BKoef where IdSmeta = ?"), {id});
    db.exec(QStringLiteral("delete from BContent where IdSmeta = ?"), {id});
    db.exec(QStringLiteral("delete from Oplata where KodDoc = ?"), {id});
    db.exec(QStringLiteral("delete from Rashod where KodDoc = ?"), {id});
    // The counters of its lines, coefficients, payments and expenses stay: a restore may bring the
    // estimate back, and its numbers given out since the backup must not be given again.
    db.exec(QStringLiteral("delete from BSmeta where Id = ?"), {id});
    transaction.commit();
}

QString changedElsewhereMessage()
{
    return QStringLiteral("Смета изменена на другом компьютере и не удалена. Обновите список смет (F5) и повторите "
                          "удаление.");
}

} // namespace Journal
