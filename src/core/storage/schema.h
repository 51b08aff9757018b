#pragma once

#include <QStringList>

class Database;

// The nine tables of the main database, with their fields in their fixed order, and the small
// `meta` table that records the version of this layout.
// The widths of the text fields: longer texts are cut to them when stored.
namespace FieldWidth {
inline constexpr int Name = 255;      // names, header texts, template names
inline constexpr int Unit = 30;       // units of measure
inline constexpr int KoefName = 100;  // coefficient names
inline constexpr int Prim = 100;      // descriptions of payments and expenses
} // namespace FieldWidth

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
