/*
 * Converts the QVariant cells of a TableData into the program's types. Each getter accepts only
 * specific stored types and throws ArchiveError through refuse() for anything else. Getters take a
 * row and a column obtained once from field(), which matches names without letter case. NULL comes
 * back as an empty optional, an empty QString or a null QDate, never as a refusal.
 */
#include "tablereader.h"

#include "archiveerror.h"

#include <QDateTime>

#include <limits>

TableReader::TableReader(const TableData &data, const QString &tableName) : m_data(data), m_tableName(tableName)
{
}

int TableReader::field(const QString &name) const
{
    const int index = m_data.fieldIndex(name);
    if (index < 0)
        throw ArchiveError(ArchiveError::Reason::WrongLayout,
                           QStringLiteral("В таблице «%1» нет поля %2. Таблица создана не этой программой или "
                                          "повреждена: выберите другую копию.")
                               .arg(m_tableName, name));
    return index;
}

std::optional<int> TableReader::integer(qsizetype row, int field) const
{
    // Neither index is checked here: callers pass a row below rowCount() and a column from
    // field().
    const QVariant &value = m_data.rows[row][field];
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const Money amount = value.value<Money>();
        // For example, units equal to 3 × Scale give 3. Units of 3 × Scale + 1 have a fraction and
        // are refused, as is a whole part beyond int's range.
        const std::int64_t whole = amount.units() / Money::Scale;
        if (amount.units() % Money::Scale == 0 && whole >= std::numeric_limits<int>::min()
            && whole <= std::numeric_limits<int>::max())
            return int(whole);
    }
    // Reached for any other stored type and for amounts that are not whole or do not fit an int.
    refuse(row, field, QStringLiteral("целое число"));
}

std::optional<Money> TableReader::money(qsizetype row, int field) const
{
    const QVariant &value = m_data.rows[row][field];
    if (value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    // A whole number is taken as that many whole units of money.
    if (value.typeId() == QMetaType::Int)
        return Money::fromInt(value.toInt());
    refuse(row, field, QStringLiteral("число"));
}

QString TableReader::text(qsizetype row, int field) const
{
    const QVariant &value = m_data.rows[row][field];
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    refuse(row, field, QStringLiteral("текст"));
}

QDate TableReader::date(qsizetype row, int field) const
{
    const QVariant &value = m_data.rows[row][field];
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // The time of day of a timestamp is dropped.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    refuse(row, field, QStringLiteral("дата"));
}

void TableReader::refuse(qsizetype row, int field, const QString &expected) const
{
    // The row is shown counting from 1 and the stored value is cut to 40 characters.
    // fields.value() gives an empty name rather than failing for a bad column.
    throw ArchiveError(ArchiveError::Reason::WrongLayout,
                       QStringLiteral("В таблице «%1» поле %2 хранит значения другого типа, чем ожидает программа. "
                                      "Таблица создана не этой программой или повреждена: выберите другую копию.")
                           .arg(m_tableName, m_data.fields.value(field)),
                       QStringLiteral("Запись %1: ожидается %2, записано «%3».")
                           .arg(row + 1)
                           .arg(expected, m_data.rows[row][field].toString().left(40)));
}
