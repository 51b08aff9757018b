#pragma once

#include "money/money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Conversions between the program's values and the values bound to or read from statements.
// Every value goes into a statement as a bound parameter; these give it the stored form:
// amounts and dates as text ("150.5", "2009-03-10"), which every store converts exactly, empty
// text as NULL, text cut to the width of its field.
namespace SqlValue {

QVariant money(const std::optional<Money> &value);
QVariant date(const QDate &value);
QVariant text(const QString &value, int width);
QVariant integer(const std::optional<int> &value);

std::optional<Money> toMoney(const QVariant &value);
QDate toDate(const QVariant &value);
QString toText(const QVariant &value);
std::optional<int> toInteger(const QVariant &value);

} // namespace SqlValue
