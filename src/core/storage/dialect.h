#pragma once

#include "money/money.h"
#include "storeerror.h"

#include <QString>
#include <QVariant>

class QSqlError;
#include <QStringList>

// What differs between the stores the program can work on: the embedded SQLite file and a
// PostgreSQL server. Everything else in the storage layer is written once for both.
class Dialect
{
public:
    enum class Kind { SQLite, PostgreSQL };

    static const Dialect &sqlite();
    static const Dialect &postgresql();

    Kind kind() const { return m_kind; }
    QString driverName() const;
    // Starts a writing transaction: on SQLite the write lock is taken at once, so that two
    // workstations never both read the same largest key.
    QString beginWrite() const;
    // Inside a writing transaction: keeps other workstations from numbering rows of the table
    // (reading the largest number to take the next) until this one commits. Empty where
    // beginWrite() does that already. Table names come only from the program's own constants.
    QString lockForNumbering(const QString &table) const;
    // Amounts are kept exactly: SQLite has no exact decimal type (its NUMERIC keeps binary
    // floating point), so there an amount is an INTEGER count of ten-thousandths.
    QString moneyType() const;
    // An amount as it is bound to a statement, in the stored form above.
    QVariant boundMoney(Money value) const;
    QString textType(int length) const { return QStringLiteral("VARCHAR(%1)").arg(length); }
    // Starts a read-only transaction in which every statement sees one and the same state of the
    // database, whatever other workstations commit meanwhile.
    QString beginSnapshot() const;
    // True when an SQLite file can be attached to a connection of this store, so that rows move
    // between them inside the store (backups' table files); otherwise they are copied row by row.
    bool attachesSqliteFiles() const { return m_kind == Kind::SQLite; }
    // Statements that compact one table and rebuild its indexes.
    QStringList packStatements(const QString &table) const;
    // Lists the user tables of the database, one name per row.
    QString tableNamesQuery() const;
    // Lists the fields of one table in their order, one name per row (a server gives them in lower
    // case); bound value: the table's name in lower case.
    QString columnNamesQuery() const;

    // A rejected statement or a failed connection, in the user's words, the store's own text kept.
    StoreError errorOf(const QSqlError &error) const;

private:
    explicit Dialect(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};
