/*
 * Converts between the program's values and what queries bind and return. Writers send typed
 * nulls, ISO date text and texts cut to their width. Readers accept each form a store may return:
 * integers of ten-thousandths, floating point or text amounts, dates or date-times. An amount or
 * integer that cannot be read throws StoreError.
 */
#include "values.h"

#include "storeerror.h"

#include <limits>

namespace SqlValue {

namespace {

[[noreturn]] void unreadable(const QVariant &value)
{
    // Only the first 40 characters of the value go into the message.
    throw StoreError(QStringLiteral("В базе данных записано значение, которое не является суммой или выходит "
                                    "за допустимые пределы: %1. Обратитесь к администратору базы данных.")
                         .arg(value.toString().left(40)));
}

} // namespace

QVariant money(const std::optional<Money> &value)
{
    // A missing amount is bound as a null of type qlonglong, the type that holds exact amounts.
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<qlonglong>());
}

QVariant date(const QDate &value)
{
    // A valid date is sent as yyyy-MM-dd text; an invalid one is sent as a null string.
    return value.isValid() ? QVariant(value.toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>());
}

QVariant text(const QString &value, int width)
{
    // An empty text is stored as null; toText reads null back as empty.
    if (value.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    // Widths count UTF-16 units, as the text boxes do: a cut, here or in a box, must not leave
    // half a character, which neither store could hold as valid text.
    QString cut = value.left(width);
    // With width 5, where the fifth unit opens a surrogate pair, the cut keeps 4 units.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

QVariant integer(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

std::optional<Money> toMoney(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    std::optional<Money> amount;
    try {
        // An integer 12345 reads as 1.2345. Any type not listed here, text included, is parsed by
        // parseChecked.
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            // The exact form of the embedded store: ten-thousandths.
            amount = Money::fromUnits(value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            amount = Money::fromDouble(value.toDouble());
            break;
        default:
            amount = Money::parseChecked(value.toString());
            break;
        }
    } catch (const MoneyError &) {
        amount.reset();
    }
    if (!amount)
        unreadable(value);
    return amount;
}

QDate toDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // Only the first ten characters are parsed, so text with a time after the date still gives the
    // date. Unparsable text gives an invalid QDate and does not throw.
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
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // 3000000000 is above 2147483647 and throws, as does text that toLongLong cannot read.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw StoreError(QStringLiteral("В базе данных записано число вне допустимых пределов: %1. Обратитесь к "
                                        "администратору базы данных.").arg(value.toString().left(40)));
    return int(number);
}

} // namespace SqlValue
