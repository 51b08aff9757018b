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
    // The statements that start a writing transaction. Writers run one after another, as on one
    // machine: SQLite takes its write lock at once, and on the server every writing transaction
    // first takes one lock of the database (of its schema). So what a command reads inside its
    // transaction stays as read until it commits: two workstations never both read the same
    // largest key, nor one total each to write back their own sums.
    QStringList beginWrite() const;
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
