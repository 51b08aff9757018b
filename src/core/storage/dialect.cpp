#include "dialect.h"

const Dialect &Dialect::sqlite()
{
    static const Dialect dialect(Kind::SQLite);
    return dialect;
}

const Dialect &Dialect::postgresql()
{
    static const Dialect dialect(Kind::PostgreSQL);
    return dialect;
}

QString Dialect::driverName() const
{
    return m_kind == Kind::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::beginWrite() const
{
    return m_kind == Kind::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QStringList Dialect::packStatements(const QString &table) const
{
    if (m_kind == Kind::SQLite)
        return {QStringLiteral("REINDEX %1").arg(table), QStringLiteral("VACUUM")};
    return {QStringLiteral("VACUUM FULL %1").arg(table), QStringLiteral("REINDEX TABLE %1").arg(table)};
}

QString Dialect::tableNamesQuery() const
{
    if (m_kind == Kind::SQLite)
        return QStringLiteral("select name from sqlite_master where type = 'table'");
    return QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema()");
}
