#pragma once

#include "money/money.h"
#include "tabledata.h"

#include <QDate>
#include <QString>

#include <optional>

// Reads the values of a table file (see TableData) by field, in the program's types. A value
// that cannot be taken as the type asked for, and a field the table lacks, are refused with
// ArchiveError naming the table and the field: a restore either reads a table whole or not at all.
class TableReader
{
public:
    TableReader(const TableData &data, const QString &tableName);

    const QString &tableName() const { return m_tableName; }
    qsizetype rowCount() const { return m_data.rows.size(); }

    // The position of a field, letter case ignored; refused when the table has none.
    int field(const QString &name) const;

    // Whole numbers: a whole number, or an amount without a fraction.
    std::optional<int> integer(qsizetype row, int field) const;
    // Amounts: an amount or a whole number.
    std::optional<Money> money(qsizetype row, int field) const;
    // Text; an empty field gives an empty text.
    QString text(qsizetype row, int field) const;
    // Dates, also the date of a timestamp.
    QDate date(qsizetype row, int field) const;

private:
    [[noreturn]] void refuse(qsizetype row, int field, const QString &expected) const;

    const TableData &m_data;
    QString m_tableName;
};
