/*
 * Describes the main database's tables as data and turns them into SQL through the store's
 * Dialect. Each Field's type picks a column type, and the key's fields get NOT NULL and form the
 * primary key. create lays out an empty database in one transaction. migrate reads the version row
 * from meta, runs the steps that version still lacks, then rewrites the row. problem and
 * hasMainTables check the layouts against the table and column names the store reports. Layouts
 * and indexes are built once in function-local statics and handed out by reference, so pointers
 * that table() returns stay valid for the whole run.
 */
#include "schema.h"

#include "database.h"
#include "keys.h"
#include "storeerror.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// BContent and BPresets share this list, so a field changed here changes both tables, and their
// creation and migration with them.
QList<Field> contentFields()
{
    return {{QStringLiteral("IdSmeta"), FieldType::Integer},
            {QStringLiteral("Id"), FieldType::Integer},
            {QStringLiteral("ParentD"), FieldType::Integer},
            {QStringLiteral("Name"), FieldType::Text, FieldWidth::Name},
            {QStringLiteral("EdIzm"), FieldType::Text, FieldWidth::Unit},
            {QStringLiteral("Kol"), FieldType::Money},
            {QStringLiteral("Price"), FieldType::Money},
            {QStringLiteral("Tip"), FieldType::SmallInt},
            {QStringLiteral("Koef"), FieldType::Money},
            {QStringLiteral("KoefOut"), FieldType::Money},
            {QStringLiteral("IdOrder"), FieldType::Integer}};
}

// Shared by BKoef and KPresets.
QList<Field> koefFields()
{
    return {{QStringLiteral("Id"), FieldType::Integer},
            {QStringLiteral("IdSmeta"), FieldType::Integer},
            {QStringLiteral("IdRec"), FieldType::Integer},
            {QStringLiteral("Name"), FieldType::Text, FieldWidth::KoefName},
            {QStringLiteral("Koef"), FieldType::Money}};
}

// Shared by Oplata and Rashod, which also share the key (KodDoc, Un).
QList<Field> financeFields()
{
    return {{QStringLiteral("Un"), FieldType::Integer},
            {QStringLiteral("DateD"), FieldType::Date},
            {QStringLiteral("KodDoc"), FieldType::Integer},
            {QStringLiteral("Summa"), FieldType::Money},
            {QStringLiteral("Prim"), FieldType::Text, FieldWidth::Prim}};
}

// The order of this list is the order of tables(): the order in which tables are created, migrated
// and listed by mainTables.
QList<TableLayout> layouts()
{
    const QStringList contentKey = {QStringLiteral("IdSmeta"), QStringLiteral("Id")};
    const QStringList financeKey = {QStringLiteral("KodDoc"), QStringLiteral("Un")};
    const QStringList id = {QStringLiteral("Id")};
    return {
        {QStringLiteral("BContent"), contentFields(), contentKey},
        {QStringLiteral("BSmeta"),
         {{QStringLiteral("Id"), FieldType::Integer},
          {QStringLiteral("Nn"), FieldType::Integer},
          {QStringLiteral("DateD"), FieldType::Date},
          {QStringLiteral("ObjectD"), FieldType::Text, FieldWidth::Name},
          {QStringLiteral("TipWork"), FieldType::Text, FieldWidth::Name},
          {QStringLiteral("Contractor"), FieldType::Text, FieldWidth::Name},
          {QStringLiteral("Customer"), FieldType::Text, FieldWidth::Name},
          {QStringLiteral("Brigade"), FieldType::Text, FieldWidth::Name},
          {QStringLiteral("Skidka"), FieldType::Money},
          {QStringLiteral("Premia"), FieldType::Money},
          {QStringLiteral("Rashod"), FieldType::Money},
          {QStringLiteral("Valuta"), FieldType::SmallInt},
          {QStringLiteral("ValutaCourse"), FieldType::Money},
          {QStringLiteral("NDS"), FieldType::Money}},
         id},
        {QStringLiteral("BKoef"), koefFields(), {QStringLiteral("IdSmeta"), QStringLiteral("Id")}},
        {QStringLiteral("Catalog"),
         {{QStringLiteral("Id"), FieldType::Integer},
          {QStringLiteral("ParentD"), FieldType::Integer},
          {QStringLiteral("Name"), FieldType::Text, FieldWidth::Name},
          {QStringLiteral("EdIzm"), FieldType::Text, FieldWidth::Unit},
          {QStringLiteral("Price"), FieldType::Money},
          {QStringLiteral("Tip"), FieldType::SmallInt}},
         id},
        {QStringLiteral("Oplata"), financeFields(), financeKey},
        {QStringLiteral("Rashod"), financeFields(), financeKey},
        {QStringLiteral("Presets"),
         {{QStringLiteral("Id"), FieldType::Integer}, {QStringLiteral("Name"), FieldType::Text, FieldWidth::Name}},
         id},
        {QStringLiteral("BPresets"), contentFields(), contentKey},
        {QStringLiteral("KPresets"), koefFields(), {QStringLiteral("IdSmeta"), QStringLiteral("Id")}},
    };
}

// Integer, SmallInt and Date have the same name in every dialect; only text widths and exact
// amounts depend on the store.
QString typeOf(const Dialect &d, const Field &field)
{
    switch (field.type) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Text: return d.textType(field.width);
    case FieldType::Money: return d.moneyType();
    case FieldType::Date: return QStringLiteral("DATE");
    }
    return QString();
}

} // namespace

// For Presets the result is "CREATE TABLE Presets (Id INTEGER NOT NULL, Name <text type of width
// 255>, PRIMARY KEY (Id))", with the key's columns in the order of table.key.
QString Schema::createStatement(const Dialect &d, const TableLayout &table)
{
    QStringList fields;
    // A field is marked NOT NULL only when its name matches a key entry exactly, case included.
    for (const Field &field : table.fields)
        fields.append(field.name + u' ' + typeOf(d, field)
                      + (table.key.contains(field.name) ? QStringLiteral(" NOT NULL") : QString()));
    return QStringLiteral("CREATE TABLE %1 (%2, PRIMARY KEY (%3))")
        .arg(table.name, fields.join(QStringLiteral(", ")), table.key.join(QStringLiteral(", ")));
}

namespace {

// The indexes beside the keys, for the reads the keys do not serve.
const QList<Schema::TableIndex> &allIndexes()
{
    // Built on first use. Each entry gives the index name, its table and its comma-separated
    // columns.
    static const QList<Schema::TableIndex> all = {
        // The journal's totals read only the root lines; this index holds all they need.
        {QStringLiteral("BContent_Totals"), QStringLiteral("BContent"), QStringLiteral("Tip, IdSmeta, Price, Koef")},
        // The journal's sums of payments and expenses read these alone.
        {QStringLiteral("Oplata_Sums"), QStringLiteral("Oplata"), QStringLiteral("KodDoc, Summa")},
        {QStringLiteral("Rashod_Sums"), QStringLiteral("Rashod"), QStringLiteral("KodDoc, Summa")},
        {QStringLiteral("BKoef_Line"), QStringLiteral("BKoef"), QStringLiteral("IdSmeta, IdRec")},
        // A coefficient of a section rewrites the KoefOut of its children by their parent.
        {QStringLiteral("BContent_Parent"), QStringLiteral("BContent"), QStringLiteral("IdSmeta, ParentD")},
        {QStringLiteral("Catalog_Parent"), QStringLiteral("Catalog"), QStringLiteral("ParentD")},
        {QStringLiteral("BSmeta_Date"), QStringLiteral("BSmeta"), QStringLiteral("DateD, Nn")},
    };
    return all;
}

// The index names are fixed, so this runs only where the tables have just been built.
void createIndexes(Database &db)
{
    for (const Schema::TableIndex &index : allIndexes())
        db.exec(index.createStatement());
}

// Deleting before inserting gives the same single row whether or not a version row was there,
// without an upsert form that differs between stores.
void writeVersion(Database &db)
{
    db.exec(QStringLiteral("delete from meta where Name = ?"), {QStringLiteral("schema_version")});
    db.exec(QStringLiteral("insert into meta (Name, Value) values (?, ?)"),
            {QStringLiteral("schema_version"), QString::number(Schema::Version)});
}

// Version 1 kept amounts in NUMERIC fields, where SQLite holds binary floating point values:
// every table is built again with exact amounts, each value taken to the nearest ten-thousandth.
// Whole amounts were kept as integers, and are scaled as integers: round() works in floating
// point and would lose the last digits of amounts of a trillion.
void migrateFromNumericAmounts(Database &db)
{
    // Every table is renamed before any new one is created. The renamed copies are read back below
    // and dropped one by one.
    const Dialect &d = db.dialect();
    for (const TableLayout &table : Schema::tables())
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_v1").arg(table.name));
    for (const TableLayout &table : Schema::tables()) {
        db.exec(Schema::createStatement(d, table));
        QStringList names;
        QStringList values;
        for (const Field &field : table.fields) {
            names.append(field.name);
            // An integer 12 becomes 120000; a stored 1.23456 becomes round(12345.6) = 12346, which
            // reads back as 1.2346. Fields of other types are copied unchanged.
            values.append(field.type == FieldType::Money
                              ? QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN %1 * 10000 "
                                               "ELSE CAST(round(%1 * 10000) AS INTEGER) END")
                                    .arg(field.name)
                              : field.name);
        }
        // Both column lists come from the same layout in the same order, so each value lands in
        // its own field.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1_v1")
                    .arg(table.name, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        db.exec(QStringLiteral("DROP TABLE %1_v1").arg(table.name));
    }
    // Indexes are created only after every old table is dropped, because the old indexes went
    // along with the renamed tables and kept their names until those tables were dropped.
    createIndexes(db);
}

void createKeysTable(Database &db)
{
    db.exec(Schema::createStatement(db.dialect(), Schema::keysTable()));
}

} // namespace

namespace Schema {

const TableLayout &keysTable()
{
    // Keyed by (Name, Owner), so each table or each estimate's part of it has one counter row.
    // Name is limited to 30 units.
    static const TableLayout table{QStringLiteral("KeyCounter"),
                                   {{QStringLiteral("Name"), FieldType::Text, 30},
                                    {QStringLiteral("Owner"), FieldType::Integer},
                                    {QStringLiteral("LastKey"), FieldType::Integer}},
                                   {QStringLiteral("Name"), QStringLiteral("Owner")}};
    return table;
}

const QList<TableLayout> &tables()
{
    // Initialized once, on first call; C++ makes this initialization thread-safe.
    static const QList<TableLayout> all = layouts();
    return all;
}

// Matches without regard to case. The pointer points into the static list; nullptr means no table
// has that name.
const TableLayout *table(const QString &name)
{
    for (const TableLayout &layout : tables()) {
        if (layout.name.compare(name, Qt::CaseInsensitive) == 0)
            return &layout;
    }
    return nullptr;
}

QStringList mainTables()
{
    QStringList names;
    for (const TableLayout &table : tables())
        names.append(table.name);
    return names;
}

void create(Database &db)
{
    // commit is reached only after every statement below has run.
    Transaction transaction(db);
    for (const TableLayout &table : tables())
        db.exec(createStatement(db.dialect(), table));
    createIndexes(db);
    createKeysTable(db);
    // meta must exist before writeVersion writes to it.
    db.exec(QStringLiteral("CREATE TABLE meta (Name %1 NOT NULL, Value %2, PRIMARY KEY (Name))")
                .arg(db.dialect().textType(50), db.dialect().textType(255)));
    writeVersion(db);
    // The root has Id 1 and ParentD 0, and the two sections hang under it with Tip 2. EdIzm and
    // Price stay null. ServerTransfer counts these three rows as the ones a new database always
    // holds.
    const QString insertSection = QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (?, ?, ?, ?)");
    db.exec(insertSection, {1, 0, QStringLiteral("Все разделы"), 1});
    db.exec(insertSection, {2, 1, QStringLiteral("Работы"), 2});
    db.exec(insertSection, {3, 1, QStringLiteral("Материалы"), 2});
    transaction.commit();
}

QString TableIndex::createStatement() const
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, columns);
}

// Compares table names exactly, case included, unlike table().
QList<TableIndex> indexesOf(const QString &table)
{
    QList<TableIndex> found;
    for (const TableIndex &index : allIndexes()) {
        if (index.table == table)
            found.append(index);
    }
    return found;
}

QSet<QString> presentTables(Database &db)
{
    QSet<QString> present;
    // Names are lowered because stores report them in different cases. Callers compare against
    // table.name.toLower().
    QSqlQuery query = db.exec(db.dialect().tableNamesQuery());
    while (db.next(query))
        present.insert(query.value(0).toString().toLower());
    return present;
}

QString columnList(const TableLayout &table)
{
    QStringList names;
    for (const Field &field : table.fields)
        names.append(field.name);
    return names.join(QStringLiteral(", "));
}

// With no version row, scalar gives no value and toInt yields 0, so such a database goes through
// every step that applies to versions below 3.
int storedVersion(Database &db)
{
    return db.scalar(QStringLiteral("select Value from meta where Name = ?"), {QStringLiteral("schema_version")})
        .toInt();
}

void migrate(Database &db)
{
    Transaction transaction(db);
    const int version = storedVersion(db);
    if (version >= Version) {
        // Nothing to do; ended cleanly, so that a command this joins can still commit.
        transaction.commit();
        return;
    }
    // Only SQLite databases get the amount rewrite. On other stores, version 1 goes straight to
    // the key step.
    if (version == 1 && db.dialect().kind() == Dialect::Kind::SQLite)
        migrateFromNumericAmounts(db);
    // Versions 1 and 2 get KeyCounter here. The table is created before Keys::recordRows is called
    // on it.
    if (version < 3) {
        createKeysTable(db);
        Keys::recordRows(db);
    }
    writeVersion(db);
    transaction.commit();
}

// Checks run in a fixed order: meta, then each table, then each field by lower-case name; the
// first failure is reported. Extra tables and columns are allowed. The version is checked last, so
// a newer database that is missing a field gets the field message.
QString problem(Database &db)
{
    const QSet<QString> present = presentTables(db);
    if (!present.contains(QStringLiteral("meta")))
        return QStringLiteral("В базе данных нет таблицы meta со сведениями о версии.");
    for (const TableLayout &table : tables()) {
        if (!present.contains(table.name.toLower()))
            return QStringLiteral("В базе данных нет таблицы %1.").arg(table.name);
        QSet<QString> columns;
        // The dialect's query takes the table name in lower case as its one parameter.
        QSqlQuery query = db.exec(db.dialect().columnNamesQuery(), {table.name.toLower()});
        while (db.next(query))
            columns.insert(query.value(0).toString().toLower());
        for (const Field &field : table.fields) {
            if (!columns.contains(field.name.toLower()))
                return QStringLiteral("В таблице %1 базы данных нет поля %2.").arg(table.name, field.name);
        }
    }
    const int version = storedVersion(db);
    if (version > Version)
        return QStringLiteral("База данных создана более новой версией программы.");
    // Below version 3 a missing KeyCounter is not a problem, because migrate creates it.
    if (version >= 3 && !present.contains(keysTable().name.toLower()))
        return QStringLiteral("В базе данных нет таблицы %1.").arg(keysTable().name);
    return QString();
}

// Checks table names only; problem also checks fields and version.
bool hasMainTables(Database &db)
{
    const QSet<QString> present = presentTables(db);
    for (const TableLayout &table : tables()) {
        if (!present.contains(table.name.toLower()))
            return false;
    }
    return true;
}

} // namespace Schema
