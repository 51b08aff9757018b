#include "database.h"

#include "storeerror.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QRandomGenerator>
#include <QThread>

#include <sqlite3.h>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("korvena-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// How long SQLite waits for another workstation, in attempts of about 2 ms each.
constexpr int BusyAttemptMs = 2;

// Waits briefly and tries again, until the timeout is spent. SQLite's own busy timeout sleeps
// ever longer (up to 100 ms) between attempts, so a workstation waiting behind another that
// commits many short commands keeps missing the free moments and may give up; short sleeps of a
// slightly random length give it its turn.
int waitForOtherWorkstation(void *timeoutMs, int attempt)
{
    if ((attempt + 1) * BusyAttemptMs > *static_cast<const int *>(timeoutMs))
        return 0;
    QThread::usleep(1000 + QRandomGenerator::global()->bounded(2000));
    return 1;
}

// Ends a transaction a failure left open, on the way out of the command.
void rollBack(Database &db)
{
    try {
        db.exec(QStringLiteral("ROLLBACK"));
    } catch (const StoreError &) {
        // The store has already ended the transaction (it does so on some errors).
    }
}

} // namespace

Database::Database(const QString &connectionName, const Dialect &dialect, const QString &filePath)
    : m_connectionName(connectionName), m_dialect(dialect), m_filePath(filePath)
{
}

std::unique_ptr<Database> Database::openSqlite(const QString &filePath, Access access, bool create, int busyTimeoutMs)
{
    const Dialect &dialect = Dialect::sqlite();
    if (!QSqlDatabase::isDriverAvailable(dialect.driverName()))
        throw StoreError(QStringLiteral("Драйвер базы данных %1 недоступен.").arg(dialect.driverName()));
    if (!create && !QFileInfo::exists(filePath))
        throw StoreError(QStringLiteral("Файл базы данных не найден: %1").arg(filePath), QString(),
                         StoreError::Kind::Unreachable);

    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(name, dialect, filePath));
    QSqlDatabase connection = QSqlDatabase::addDatabase(dialect.driverName(), name);
    connection.setDatabaseName(filePath);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    connection.setConnectOptions(options);
    if (!connection.open())
        db->fail(connection.lastError());
    db->m_busyTimeoutMs = busyTimeoutMs;
    const QVariant handle = connection.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData())) {
            sqlite3_busy_handler(sqlite, &waitForOtherWorkstation, &db->m_busyTimeoutMs);
            // Extended codes tell a database file moved away from under the program from one
            // without write rights.
            sqlite3_extended_result_codes(sqlite, 1);
        }
    }
    // A page cache of 16 MB keeps the journal's re-read of a large database in memory.
    db->exec(QStringLiteral("PRAGMA cache_size = -16384"));
    return db;
}

QString ServerLocation::describe() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

std::unique_ptr<Database> Database::openServer(const ServerLocation &location)
{
    const Dialect &dialect = Dialect::postgresql();
    if (!QSqlDatabase::isDriverAvailable(dialect.driverName()))
        throw StoreError(QStringLiteral("Драйвер базы данных %1 недоступен.").arg(dialect.driverName()));
    // A schema name reaches a statement as an identifier, so only plain names are taken.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!location.schema.isEmpty() && !plainName.match(location.schema).hasMatch())
        throw StoreError(QStringLiteral("Недопустимое имя схемы базы данных: %1").arg(location.schema));

    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(name, dialect, location.describe()));
    QSqlDatabase connection = QSqlDatabase::addDatabase(dialect.driverName(), name);
    connection.setHostName(location.host);
    connection.setPort(location.port);
    connection.setDatabaseName(location.database);
    connection.setUserName(location.user);
    if (!location.password.isEmpty())
        connection.setPassword(location.password);
    connection.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!connection.open()) {
        const QSqlError error = connection.lastError();
        throw StoreError(QStringLiteral("Нет связи с сервером базы данных %1. Проверьте имя сервера, порт, базу "
                                        "данных, пользователя и пароль.").arg(location.describe()),
                         error.text().trimmed(), StoreError::Kind::Unreachable);
    }
    db->m_sessionStatements = {QStringLiteral("SET client_encoding TO 'UTF8'"),
                               // Waits for another workstation's write as long as a database file does.
                               QStringLiteral("SET lock_timeout = %1").arg(BusyTimeoutMs)};
    if (!location.schema.isEmpty())
        db->m_sessionStatements.append(QStringLiteral("SET search_path TO %1").arg(location.schema));
    for (const QString &statement : db->m_sessionStatements)
        db->exec(statement);
    return db;
}

Database::~Database()
{
    {
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::fail(const QSqlError &error)
{
    StoreError failure = m_dialect.errorOf(error);
    // A server that restarted or a network that went down gives a code of lost connection, or no
    // code at all when the client library itself found the connection closed. Without a code the
    // library may also have failed on its own: a probe that fails without a code too tells a
    // closed connection, and the user is told the server is out of reach.
    if (m_dialect.kind() == Dialect::Kind::PostgreSQL) {
        const bool withoutCode = error.nativeErrorCode().isEmpty();
        if (withoutCode && connectionClosed())
            failure = m_dialect.errorOf(QSqlError(error.driverText(), error.databaseText(), error.type(),
                                                  QStringLiteral("08006")));  // connection_failure
        if (withoutCode || failure.kind() == StoreError::Kind::Unreachable)
            m_connectionInDoubt = true;
    }
    throw failure;
}

bool Database::connectionClosed() const
{
    QSqlQuery probe(connection());
    return !probe.exec(QStringLiteral("SELECT 1")) && probe.lastError().nativeErrorCode().isEmpty();
}

// The connection to the server is never opened again by itself: after a failure that may have
// been its loss, the next statement outside a transaction checks it and, when it is gone, opens
// it anew, so that "повторите действие" works without restarting the program. Inside a
// transaction it is not: the transaction's earlier statements went with the old connection.
void Database::reopenIfLost()
{
    m_connectionInDoubt = false;
    QSqlQuery probe(connection());
    if (probe.exec(QStringLiteral("SELECT 1")))
        return;
    QSqlDatabase reopened = connection();
    reopened.close();
    if (!reopened.open()) {
        m_connectionInDoubt = true;
        throw StoreError(QStringLiteral("Нет связи с сервером базы данных %1. Проверьте сеть и доступ к серверу и "
                                        "повторите действие.")
                             .arg(m_filePath),
                         reopened.lastError().text().trimmed(), StoreError::Kind::Unreachable);
    }
    for (const QString &statement : m_sessionStatements)
        exec(statement);
}

QSqlQuery Database::newQuery()
{
    if (m_connectionInDoubt && m_transactionDepth == 0)
        reopenIfLost();
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // Exact decimals (PostgreSQL's numeric) come as text, never through a double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

QSqlQuery Database::prepare(const QString &sql)
{
    QSqlQuery query = newQuery();
    if (!query.prepare(sql))
        fail(query.lastError());
    return query;
}

void Database::execPrepared(QSqlQuery &query)
{
    if (!query.exec())
        fail(query.lastError());
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params)
{
    // A statement without values runs as it stands: a server prepares only queries and data
    // changes, not SET, BEGIN or COMMIT.
    if (params.isEmpty()) {
        QSqlQuery query = newQuery();
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }
    QSqlQuery query = prepare(sql);
    for (const QVariant &value : params)
        query.addBindValue(boundForm(value));
    execPrepared(query);
    return query;
}

bool Database::next(QSqlQuery &query)
{
    if (query.next())
        return true;
    if (query.lastError().type() != QSqlError::NoError)
        fail(query.lastError());
    return false;
}

QVariant Database::boundForm(const QVariant &value) const
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return m_dialect.boundMoney(value.value<Money>());
    return value;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = exec(sql, params);
    return next(query) ? query.value(0) : QVariant();
}

Transaction::Transaction(Database &db) : m_db(db), m_outermost(db.m_transactionDepth == 0)
{
    if (m_outermost) {
        begin();
        m_db.m_rollbackOnly = false;
    }
    ++m_db.m_transactionDepth;
}

void Transaction::begin()
{
    const QStringList statements = m_db.dialect().beginWrite();
    m_db.exec(statements.first());
    try {
        for (const QString &statement : statements.sliced(1))
            m_db.exec(statement);
    } catch (const StoreError &) {
        m_db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

Transaction::~Transaction()
{
    if (m_finished)
        return;
    --m_db.m_transactionDepth;
    if (!m_outermost) {
        m_db.m_rollbackOnly = true;
        return;
    }
    rollBack(m_db);
}

void Transaction::commit()
{
    if (m_finished)
        return;
    if (m_outermost && m_db.m_rollbackOnly) {
        throw StoreError(QStringLiteral("Изменения отменены: часть команды не выполнена."));
    }
    if (m_outermost)
        m_db.exec(QStringLiteral("COMMIT"));
    --m_db.m_transactionDepth;
    m_finished = true;
}

ReadSnapshot::ReadSnapshot(Database &db) : m_db(db), m_open(!db.inTransaction() && db.m_snapshotDepth == 0)
{
    if (m_open)
        m_db.exec(m_db.dialect().beginSnapshot());
    ++m_db.m_snapshotDepth;
}

ReadSnapshot::~ReadSnapshot()
{
    if (m_ended)
        return;
    --m_db.m_snapshotDepth;
    if (!m_open)
        return;
    rollBack(m_db);
}

void ReadSnapshot::commit()
{
    if (m_ended)
        return;
    if (m_open)
        m_db.exec(QStringLiteral("COMMIT"));
    --m_db.m_snapshotDepth;
    m_ended = true;
}
