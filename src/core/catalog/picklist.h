#pragma once

#include "money/money.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The lists of values already used in the database that the pick-list dialog offers.
namespace PickList {

enum Kind {
    Customers = 1,
    Objects = 2,
    WorkKinds = 3,
    Contractors = 4,
    Units = 6,
    Brigades = 7,
    Sections = 8,
    Coefficients = 9,
    LineNames = 10,
};

struct Entry
{
    QString name;
    std::optional<Money> koef;  // kinds Coefficients only: the largest value of the name
};

// The dialog's caption: "Поиск" followed by the kind's suffix.
QString caption(int kind);
// The distinct values of a kind, each once, in the order of their text.
QList<Entry> load(Database &db, int kind);

// Whether a value passes the typed search text (already lower case): with empty text every
// value passes; otherwise an empty value never does, and the lower-cased value must start with
// the text (prefix) or contain it (anywhere).
bool matches(const QString &name, const QString &searchText, bool prefix);

} // namespace PickList
