#pragma once

#include "money/money.h"

#include <QDate>
#include <QString>

#include <optional>

class Database;
class QSqlQuery;

// The header of one estimate: a whole row of BSmeta. Fields the header dialog does not show
// (discount, bonus, planned expenses, exchange rate, VAT) travel with it unchanged, NULL included.
struct EstimateHeader
{
    int id = 0;  // 0 for an estimate not yet saved
    std::optional<int> nn;
    QDate dateD;
    QString objectD;
    QString tipWork;
    QString contractor;
    QString customer;
    QString brigade;
    std::optional<Money> skidka;
    std::optional<Money> premia;
    std::optional<Money> rashod;
    std::optional<int> valuta;
    std::optional<Money> valutaCourse;
    std::optional<Money> nds;

    bool operator==(const EstimateHeader &) const = default;
};

namespace EstimateHeaders {

// The fields of BSmeta in their fixed order, for select lists.
QString columns();
// Reads a header from a query that selected columns() first, from column `first` on.
EstimateHeader fromQuery(const QSqlQuery &query, int first = 0);

// Only the key, the number, the date and the texts of such a row: what can be shown of a row whose
// amounts cannot be read.
EstimateHeader textsOf(const QSqlQuery &query, int first = 0);

std::optional<EstimateHeader> load(Database &db, int id);

// The proposals for a new estimate: today's date, the next number (numbers run on across days),
// the contractor of the latest estimate and the default currency.
EstimateHeader proposeNew(Database &db, const QDate &today, int valutaDefault);

// Writes what the header dialog edits of an existing estimate (number, date and the five texts),
// in one transaction. The other fields stay as stored: another workstation may have changed the
// discount or the planned expenses since the dialog read the row. When another workstation has
// deleted the estimate meanwhile, throws StoreError and writes nothing.
void update(Database &db, const EstimateHeader &header);

// Inserts the header of a new estimate with its key (see NewEstimate::create).
void insert(Database &db, const EstimateHeader &header);

// The message of an estimate deleted on another workstation.
QString deletedElsewhereMessage();

} // namespace EstimateHeaders
