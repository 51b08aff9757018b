#pragma once

#include "dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// A database on a PostgreSQL server: where it is and who connects.
struct ServerLocation
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;  // empty: the user's PostgreSQL password file, or none
    QString schema;    // the schema to work in; empty: the server's default for the user

    // "user@host:port/database", for messages.
    QString describe() const;
};

// One open connection to the main database. Every statement goes through exec() with its values
// bound as parameters; a statement the store rejects throws StoreError with the store's message.
class Database
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // How long a statement waits for another workstation to finish its write, unless told.
    static constexpr int BusyTimeoutMs = 10000;

    // Opens an existing SQLite file, or creates it when create is true. A statement waits up to
    // busyTimeoutMs for another workstation to release the database.
    static std::unique_ptr<Database> openSqlite(const QString &filePath, Access access = Access::ReadWrite,
                                                bool create = false, int busyTimeoutMs = BusyTimeoutMs);
    // Connects to a database on a PostgreSQL server. Throws StoreError (kind Unreachable when the
    // server, the database or the user is not there). A statement waits BusyTimeoutMs for a lock.
    static std::unique_ptr<Database> openServer(const ServerLocation &location);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const Dialect &dialect() const { return m_dialect; }
    QSqlDatabase connection() const;
    QString filePath() const { return m_filePath; }

    // Runs one statement; a query comes back positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // A statement prepared once to run many times with new values (the bulk inserts): bind its
    // values, then run it with execPrepared(). Both fail as exec() does, so that a lost server is
    // said as such and the next command opens the connection anew.
    QSqlQuery prepare(const QString &sql);
    void execPrepared(QSqlQuery &query);
    // Moves a query of exec() to its next row; false after the last. Rows come from the store one
    // at a time, so one may still fail to come (a damaged page of the file, a connection lost
    // midway): that throws StoreError rather than reading as the end of the rows.
    bool next(QSqlQuery &query);
    // A value as it is bound to a statement: an amount in the store's exact form, anything else as
    // it is. exec() applies it to every value; code that prepares a statement itself does too.
    QVariant boundForm(const QVariant &value) const;
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Runs a command that takes new keys (MaxUn) inside its transaction. When another workstation
    // took one of those keys at the same moment and the store refused the second row, the whole
    // command runs again with fresh keys, a few times at most; then the refusal reaches the user.
    template<typename Command>
    auto withFreshKeys(Command command)
    {
        for (int attempt = 1;; ++attempt) {
            try {
                return command();
            } catch (const StoreError &error) {
                if (error.kind() != StoreError::Kind::KeyTaken || attempt == MaxKeyAttempts || inTransaction())
                    throw;
            }
        }
    }
    static constexpr int MaxKeyAttempts = 5;

private:
    friend class Transaction;
    friend class ReadSnapshot;
    Database(const QString &connectionName, const Dialect &dialect, const QString &filePath);
    // A query on the connection, opened anew first when it may have been lost.
    QSqlQuery newQuery();
    [[noreturn]] void fail(const QSqlError &error);
    void reopenIfLost();
    // Whether the server's connection is closed: a statement fails on it with no code of the server.
    bool connectionClosed() const;

    QString m_connectionName;
    const Dialect &m_dialect;
    QString m_filePath;
    int m_transactionDepth = 0;
    int m_snapshotDepth = 0;  // read snapshots open, the outermost one holding the transaction
    int m_busyTimeoutMs = 0;  // SQLite: how long a statement waits for another workstation
    bool m_rollbackOnly = false;
    // Server: the settings of a session, made again when a lost connection is opened anew, and
    // whether the last failure may have been the connection's.
    QStringList m_sessionStatements;
    bool m_connectionInDoubt = false;
};

// One user command's writes: all of them happen or none does. The writing lock is taken at the
// start (see Dialect::beginWrite); the destructor rolls back unless commit() ran. A transaction
// begun while another is open joins it, and the outer one decides.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    void begin();

    Database &m_db;
    bool m_outermost;
    bool m_finished = false;
};

// Several reads that must agree with each other: from its first read to its end every statement
// sees one state of the database, while another workstation's commit waits on SQLite. Inside a
// command's transaction, or another snapshot (the journal read again while a backup copies), it
// adds nothing: the outer one reads one state already, and ends it. It writes nothing to the live
// database; commit() ends it where the reads went into attached files.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db);
    ~ReadSnapshot();

    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_open;  // this one began the transaction
    bool m_ended = false;
};
