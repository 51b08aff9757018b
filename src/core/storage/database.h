#pragma once

#include "dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// One open connection to the main database. Every statement goes through exec() with its values
// bound as parameters; a statement the store rejects throws StoreError with the store's message.
class Database
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens an existing SQLite file, or creates it when create is true. A statement waits up to
    // busyTimeoutMs for another workstation to release the database.
    static std::unique_ptr<Database> openSqlite(const QString &filePath, Access access = Access::ReadWrite,
                                                bool create = false, int busyTimeoutMs = 10000);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const Dialect &dialect() const { return m_dialect; }
    QSqlDatabase connection() const;
    QString filePath() const { return m_filePath; }

    // Runs one statement; a query comes back positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // A value as it is bound to a statement: an amount in the store's exact form, anything else as
    // it is. exec() applies it to every value; code that prepares a statement itself does too.
    QVariant boundForm(const QVariant &value) const;
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    bool inTransaction() const { return m_transactionDepth > 0; }

private:
    friend class Transaction;
    Database(const QString &connectionName, const Dialect &dialect, const QString &filePath);
    [[noreturn]] void fail(const QSqlError &error) const;

    QString m_connectionName;
    const Dialect &m_dialect;
    QString m_filePath;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
};

// One user command's writes: all of them happen or none does. The writing lock is taken at the
// start; the destructor rolls back unless commit() ran. A transaction begun while another is
// open joins it, and the outer one decides.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_outermost;
    bool m_finished = false;
};
