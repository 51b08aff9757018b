#pragma once

#include <QStringList>

class Database;

// The nine tables of the main database, with their fields in their fixed order, and the small
// `meta` table that records the version of this layout.
namespace Schema {

inline constexpr int Version = 1;

// The nine table names, in the order in which backups pack them.
QStringList mainTables();

// Creates the empty database: the nine tables, their keys and indexes, the version row and the
// catalog's root with its two fixed sections. One transaction.
void create(Database &db);

// True when all nine tables are present.
bool hasMainTables(Database &db);

} // namespace Schema
