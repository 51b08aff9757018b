#pragma once

#include "money/money.h"

#include <QList>
#include <QString>

class Database;
class QSqlQuery;

// A named coefficient of an estimate line: a row of BKoef.
struct KoefRow
{
    int id = 0;
    int idSmeta = 0;
    int idRec = 0;
    QString name;
    Money koef;

    bool operator==(const KoefRow &) const = default;
};

namespace Coefficients {

QString columns();
KoefRow fromQuery(const QSqlQuery &query);

// Every coefficient of an estimate, in ascending Id.
QList<KoefRow> ofEstimate(Database &db, int smetaId);

// The coefficients of one line, in ascending Id.
QList<KoefRow> ofLine(Database &db, int smetaId, int lineId);

// The line's coefficient: 1 multiplied by each value in turn, rounded to four places after each
// multiplication; 1 without coefficients.
Money product(const QList<KoefRow> &rows);

} // namespace Coefficients
