#pragma once

#include "database.h"

#include <QString>

#include <memory>

class Database;

// The main database of an installation: the file korvena.db in the database folder.
namespace DatabaseFile {

QString fileName();
QString pathIn(const QString &databaseDir);

// What opening the database of a folder for work found.
struct Opened
{
    enum class Status {
        Ready,    // db is open, its layout current, and it can be written
        Missing,  // no database file in the folder
        Busy,     // another workstation held it longer than we waited
        Unusable  // it is there but cannot be worked with: problem says why
    };
    Status status = Status::Missing;
    QString problem;  // for the user: what is wrong and what to do
    QString detail;   // the store's own text, when it gave one
    std::unique_ptr<Database> db;

    Opened();
    Opened(Opened &&) noexcept;
    ~Opened();

    // An opening that gave a database ready for work.
    static Opened ready(std::unique_ptr<Database> db);
    // An opening that did not give a database.
    static Opened failure(Status status, const QString &problem, const QString &detail = QString());
};

// Opens the folder's database for reading and writing (so that a transaction left unfinished by
// a workstation that died is rolled back), checks its tables and fields and that it can be
// written, and brings an older layout up to date. Never creates or overwrites a database.
Opened open(const QString &databaseDir, int busyTimeoutMs = Database::BusyTimeoutMs);

// The check of the network settings: the folder holds a database the program can work with. Does
// not change its layout. Throws StoreError when the database is there but busy or out of reach.
bool isUsable(const QString &databaseDir, int busyTimeoutMs = Database::BusyTimeoutMs);

// Creates the folder and an empty database in it (see Schema::create). Throws StoreError.
void createEmpty(const QString &databaseDir);

} // namespace DatabaseFile
