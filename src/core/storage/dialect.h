#pragma once

#include <QString>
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
    QString moneyType() const { return QStringLiteral("NUMERIC(19,4)"); }
    QString textType(int length) const { return QStringLiteral("VARCHAR(%1)").arg(length); }
    // Statements that compact one table and rebuild its indexes.
    QStringList packStatements(const QString &table) const;
    // Lists the user tables of the database, one name per row.
    QString tableNamesQuery() const;

private:
    explicit Dialect(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};
