#pragma once

#include "money/money.h"

#include <QDate>
#include <QString>

#include <optional>

// One payment (Oplata) or one expense (Rashod) of an estimate. Both tables have this layout; a
// row is known by its estimate and its number within it.
struct FinanceRow
{
    int un = 0;      // number within the estimate; 0 for a row not yet saved
    QDate dateD;
    int kodDoc = 0;  // the estimate (BSmeta.Id)
    std::optional<Money> summa;
    QString prim;    // "Описание"

    bool operator==(const FinanceRow &) const = default;
};
