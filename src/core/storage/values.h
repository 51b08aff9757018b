#pragma once

#include "money/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Conversions between the program's values and the values bound to or read from statements.
// Every value goes into a statement as a bound parameter; these give it the stored form: dates as
// ISO text ("2009-03-10"), empty text as NULL, text cut to the width of its field.
//
// Amounts are stored exactly. A bound amount carries Money itself, and the connection turns it
// into the store's form (Dialect::boundMoney): a count of ten-thousandths where the store has no
// exact decimal type (SQLite: INTEGER), decimal text where it has one (PostgreSQL numeric). Read
// back, the two forms are told apart by their type.
namespace SqlValue {

QVariant money(const std::optional<Money> &value);
QVariant date(const QDate &value);
QVariant text(const QString &value, int width);
QVariant integer(const std::optional<int> &value);

// A stored amount: NULL gives nothing. A value that is not an amount, or lies beyond the range of
// Money, throws StoreError: a damaged row is never read as another amount.
std::optional<Money> toMoney(const QVariant &value);
QDate toDate(const QVariant &value);
QString toText(const QVariant &value);
// A stored integer field; one beyond 32 bits throws StoreError.
std::optional<int> toInteger(const QVariant &value);

} // namespace SqlValue
