#include "values.h"

namespace SqlValue {

QVariant money(const std::optional<Money> &value)
{
    return value ? QVariant(value->toString()) : QVariant(QMetaType::fromType<QString>());
}

QVariant date(const QDate &value)
{
    return value.isValid() ? QVariant(value.toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>());
}

QVariant text(const QString &value, int width)
{
    if (value.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return value.left(width);
}

QVariant integer(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

std::optional<Money> toMoney(const QVariant &value)
{
    return Money::fromVariant(value);
}

QDate toDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString toText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

std::optional<int> toInteger(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

} // namespace SqlValue
