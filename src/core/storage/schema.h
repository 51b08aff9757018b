#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;
class Dialect;

// The nine tables of the main database, with their fields in their fixed order, and the small
// `meta` table that records the version of this layout.
// The widths of the text fields: longer texts are cut to them when stored.
namespace FieldWidth {
inline constexpr int Name = 255;      // names, header texts, template names
inline constexpr int Unit = 30;       // units of measure
inline constexpr int KoefName = 100;  // coefficient names
inline constexpr int Prim = 100;      // descriptions of payments and expenses
} // namespace FieldWidth

// What a field holds; the store's type follows from it (Dialect).
enum class FieldType { Integer, SmallInt, Text, Money, Date };

struct Field
{
    QString name;
    FieldType type;
    int width = 0;  // text fields only
};

struct TableLayout
{
    QString name;
    QList<Field> fields;  // in their fixed order
    QStringList key;
};

namespace Schema {

// 1: amounts as NUMERIC (binary floating point on SQLite); 2: amounts exact (Dialect::moneyType);
// 3: the table KeyCounter (keysTable) beside the nine.
inline constexpr int Version = 3;

// The nine tables, in the order in which backups pack them.
const QList<TableLayout> &tables();
const TableLayout *table(const QString &name);
// The table's field names in their order, comma-separated, for a statement's column list.
QString columnList(const TableLayout &table);
QStringList mainTables();

// KeyCounter: the last key given out of each table, or of each estimate's part of one (Owner the
// estimate's Id, 0 for a whole table). Not one of the nine: backups do not carry it.
const TableLayout &keysTable();

// The statement that creates one table with its fields, types and key.
QString createStatement(const Dialect &dialect, const TableLayout &table);

// An index of a table beside its key.
struct TableIndex
{
    QString name;
    QString table;
    QString columns;  // comma-separated, in the index's order

    QString createStatement() const;
};
// The indexes of one table beside its key; none for a name that is not a table.
QList<TableIndex> indexesOf(const QString &table);

// Creates the empty database: the nine tables, their keys and indexes, KeyCounter, the version
// row and the catalog's root with its two fixed sections. One transaction.
void create(Database &db);

// The layout version the database records.
int storedVersion(Database &db);

// Brings a database of an older layout version to the current one, in one transaction, and
// raises its version row. Nothing happens to a current one. Throws StoreError.
void migrate(Database &db);

// What keeps the program from working with this database, in words for the user; empty when
// nothing does: a table or field missing, or a layout newer than this program knows.
QString problem(Database &db);

// The names of the tables the database holds, in lower case.
QSet<QString> presentTables(Database &db);

// True when all nine tables are present.
bool hasMainTables(Database &db);

} // namespace Schema
