#include "estimateheader.h"

#include "storage/database.h"
#include "storage/keys.h"
#include "storage/values.h"

namespace {
constexpr int TextWidth = 255;
}

namespace EstimateHeaders {

QString columns()
{
    return QStringLiteral("Id, Nn, DateD, ObjectD, TipWork, Contractor, Customer, Brigade, Skidka, Premia, Rashod, "
                          "Valuta, ValutaCourse, NDS");
}

EstimateHeader fromQuery(const QSqlQuery &query, int first)
{
    using namespace SqlValue;
    EstimateHeader h;
    h.id = query.value(first).toInt();
    h.nn = toInteger(query.value(first + 1));
    h.dateD = toDate(query.value(first + 2));
    h.objectD = toText(query.value(first + 3));
    h.tipWork = toText(query.value(first + 4));
    h.contractor = toText(query.value(first + 5));
    h.customer = toText(query.value(first + 6));
    h.brigade = toText(query.value(first + 7));
    h.skidka = toMoney(query.value(first + 8));
    h.premia = toMoney(query.value(first + 9));
    h.rashod = toMoney(query.value(first + 10));
    h.valuta = toInteger(query.value(first + 11));
    h.valutaCourse = toMoney(query.value(first + 12));
    h.nds = toMoney(query.value(first + 13));
    return h;
}

std::optional<EstimateHeader> load(Database &db, int id)
{
    QSqlQuery query = db.exec(QStringLiteral("select %1 from BSmeta where Id = ?").arg(columns()), {id});
    if (!query.next())
        return std::nullopt;
    return fromQuery(query);
}

EstimateHeader proposeNew(Database &db, const QDate &today, int valutaDefault)
{
    EstimateHeader h;
    h.dateD = today;
    h.nn = Keys::nextEstimateNumber(db);
    h.contractor = SqlValue::toText(db.scalar(
        QStringLiteral("select Contractor from BSmeta where DateD = (select max(DateD) from BSmeta) order by Id")));
    h.valuta = valutaDefault;
    return h;
}

int save(Database &db, EstimateHeader h)
{
    using namespace SqlValue;
    Transaction transaction(db);
    if (h.id == 0)
        h.id = Keys::nextEstimateId(db);
    db.exec(QStringLiteral("delete from BSmeta where Id = ?"), {h.id});
    db.exec(QStringLiteral("insert into BSmeta (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(columns()),
            {h.id, integer(h.nn), date(h.dateD), text(h.objectD, TextWidth), text(h.tipWork, TextWidth),
             text(h.contractor, TextWidth), text(h.customer, TextWidth), text(h.brigade, TextWidth), money(h.skidka),
             money(h.premia), money(h.rashod), integer(h.valuta), money(h.valutaCourse), money(h.nds)});
    transaction.commit();
    return h.id;
}

} // namespace EstimateHeaders
