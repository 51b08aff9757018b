#pragma once

#include "database.h"
#include "databasefile.h"

#include <functional>
#include <memory>

// The main database on a PostgreSQL server, opened for work as the folder's file is
// (DatabaseFile::open).
namespace ServerDatabase {

// Asks the user for the password of the location's user; an empty answer gives up.
using PasswordPrompt = std::function<QString(const ServerLocation &location)>;

// Connects without a password first, so that libpq takes it from the user's password file. When
// the server still wants one, prompt is asked once and the connection tried again; on success
// location.password holds what worked, for the rest of the run. Throws StoreError.
std::unique_ptr<Database> connect(ServerLocation &location, const PasswordPrompt &prompt = {});

// What the database (its schema) holds already.
enum class Contents {
    Empty,   // no table at all
    Ours,    // the program's tables (complete or not)
    Foreign  // tables, none of them the program's
};
Contents contents(Database &db);

// Opens the server's database for work: a server that cannot be reached is Missing, with the
// driver's reason as detail; a database without any table gets the program's tables and the
// catalog's root in one transaction; one holding only other tables is refused; an older layout is
// brought up to date.
DatabaseFile::Opened open(ServerLocation &location, const PasswordPrompt &prompt = {});

} // namespace ServerDatabase
