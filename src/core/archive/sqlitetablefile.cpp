#include "sqlitetablefile.h"

#include "archiveerror.h"
#include "storage/database.h"
#include "storage/rowcopy.h"
#include "storage/schema.h"
#include "storage/storeerror.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace {

QString nextSchemaName()
{
    static QAtomicInt counter;
    return QStringLiteral("tablefile%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// A database attached to the live connection under a schema name of its own, detached again
// when this goes. A file name is bound as a parameter.
class Attachment
{
public:
    Attachment(Database &db, const QString &filePath) : m_db(db), m_schema(nextSchemaName())
    {
        m_db.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_schema), {filePath});
    }
    ~Attachment()
    {
        try {
            m_db.exec(QStringLiteral("DETACH DATABASE %1").arg(m_schema));
        } catch (const StoreError &) {
            // Only possible while a statement still reads it; the connection ends with the
            // program and takes the schema with it. Nothing of the user's data depends on it.
        }
    }
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    const QString &schema() const { return m_schema; }

private:
    Database &m_db;
    QString m_schema;
};

// A new table file, empty. It is scratch until the archive is written, so nothing waits for the
// disk. Its pages are larger than the live database's: a table is written once, whole, and
// fewer pages copy faster.
std::unique_ptr<Database> createTableFile(const QString &path, const TableLayout &layout)
{
    QFile::remove(path);
    std::unique_ptr<Database> file = Database::openSqlite(path, Database::Access::ReadWrite, true);
    file->exec(QStringLiteral("PRAGMA page_size = 16384"));
    file->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    file->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    file->exec(Schema::createStatement(Dialect::sqlite(), layout));
    return file;
}

// The same on a store that cannot attach the files: the rows are read inside one snapshot and
// written to each file over a connection of its own.
QStringList copySnapshot(Database &db, const QList<TableLayout> &tables, const QString &folder,
                         const ArchiveProgress &progress)
{
    QStringList paths;
    std::vector<std::unique_ptr<Database>> files;
    for (const TableLayout &table : tables) {
        paths.append(QDir(folder).filePath(table.name + QStringLiteral(".DB")));
        files.push_back(createTableFile(paths.last(), table));
    }
    ReadSnapshot snapshot(db);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        report(progress, QStringLiteral("Таблица %1").arg(tables[i].name));
        Transaction written(*files[i]);
        RowCopy::copyTable(db, *files[i], tables[i]);
        written.commit();
    }
    snapshot.commit();
    return paths;
}

// Whether the table of `layout` in `schema` is exactly as this program creates it: the same
// fields in the same order.
bool createdAsLayout(Database &db, const QString &schema, const TableLayout &layout)
{
    const QVariant sql = db.scalar(
        QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema), {layout.name});
    return sql.toString() == Schema::createStatement(Dialect::sqlite(), layout);
}

// The statement that copies every row of a table from one schema of the connection into the same
// table of another. When both tables are as this program creates them, "SELECT *" lets SQLite
// move the stored records and the key's index whole instead of taking each row apart (its
// transfer of a table into an empty one); otherwise the fields are named.
QString copyStatement(Database &db, const TableLayout &layout, const QString &from, const QString &to)
{
    if (createdAsLayout(db, from, layout) && createdAsLayout(db, to, layout))
        return QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%2").arg(to, layout.name, from);
    return QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2")
        .arg(to, layout.name, Schema::columnList(layout), from);
}

} // namespace

QStringList SqliteTableFile::writeSnapshot(Database &db, const QList<TableLayout> &tables, const QString &folder,
                                           const ArchiveProgress &progress)
{
    if (!db.dialect().attachesSqliteFiles())
        return copySnapshot(db, tables, folder, progress);
    QStringList paths;
    std::vector<std::unique_ptr<Attachment>> files;
    for (const TableLayout &table : tables) {
        const QString path = QDir(folder).filePath(table.name + QStringLiteral(".DB"));
        createTableFile(path, table);
        auto file = std::make_unique<Attachment>(db, path);
        db.exec(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(file->schema()));
        db.exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(file->schema()));
        files.push_back(std::move(file));
        paths.append(path);
    }

    ReadSnapshot snapshot(db);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        report(progress, QStringLiteral("Таблица %1").arg(tables[i].name));
        db.exec(copyStatement(db, tables[i], QStringLiteral("main"), files[i]->schema()));
    }
    snapshot.commit();
    return paths;
}

SqliteTableFile::SqliteTableFile(Database &db, const TableLayout &layout, const QString &filePath,
                                 const QString &entryName)
    : m_db(db), m_layout(layout), m_entryName(entryName)
{
    try {
        // SQLite reads the file's header as it attaches or opens it.
        if (m_db.dialect().attachesSqliteFiles()) {
            m_schema = nextSchemaName();
            m_db.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_schema), {filePath});
        } else {
            m_file = Database::openSqlite(filePath, Database::Access::ReadOnly);
        }
        // The schema first: only a table exactly like ours is read any further.
        checkSchema();
        checkIntegrity();
        checkDates();
    } catch (const StoreError &error) {
        detach();
        throw ArchiveError(ArchiveError::Reason::DamagedTable,
                           QStringLiteral("Таблица «%1» в архиве повреждена. Выберите другую копию.").arg(m_entryName),
                           error.detail());
    } catch (...) {
        detach();
        throw;
    }
}

SqliteTableFile::~SqliteTableFile()
{
    detach();
}

void SqliteTableFile::detach() noexcept
{
    m_file.reset();
    if (m_schema.isEmpty())
        return;
    try {
        m_db.exec(QStringLiteral("DETACH DATABASE %1").arg(m_schema));
    } catch (const StoreError &) {
        // See Attachment.
    }
    m_schema.clear();
}

Database &SqliteTableFile::reader() const
{
    return m_file ? *m_file : m_db;
}

QString SqliteTableFile::schema() const
{
    return m_file ? QStringLiteral("main") : m_schema;
}

void SqliteTableFile::checkSchema()
{
    const QString expected = Schema::createStatement(Dialect::sqlite(), m_layout);
    bool tableFound = false;
    QString other;
    QSqlQuery objects = reader().exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master").arg(schema()));
    while (reader().next(objects)) {
        const QString type = objects.value(0).toString();
        const QString name = objects.value(1).toString();
        const bool ofTable = objects.value(2).toString() == m_layout.name;
        const QVariant sql = objects.value(3);
        if (type == QStringLiteral("table") && name == m_layout.name && sql.toString() == expected)
            tableFound = true;
        else if (!(type == QStringLiteral("index") && ofTable && sql.isNull()))  // the key's own index
            other = type + u' ' + name + QStringLiteral(": ") + sql.toString().left(300);
    }
    if (!tableFound || !other.isEmpty())
        throw ArchiveError(ArchiveError::Reason::WrongLayout,
                           QStringLiteral("Файл «%1» в архиве не является таблицей %2 этой программы: в нём другие "
                                          "поля или другие данные. Выберите другую копию.")
                               .arg(m_entryName, m_layout.name),
                           other.isEmpty() ? QStringLiteral("Таблицы %1 в файле нет.").arg(m_layout.name) : other);
}

void SqliteTableFile::checkIntegrity()
{
    QStringList problems;
    QSqlQuery result = reader().exec(QStringLiteral("PRAGMA %1.integrity_check(10)").arg(schema()));
    while (reader().next(result))
        problems.append(result.value(0).toString());
    if (problems != QStringList{QStringLiteral("ok")})
        throw StoreError(QString(), problems.join(u'\n').left(1000));
}

void SqliteTableFile::checkDates()
{
    // SQLite keeps any value in a DATE field, and the rows move into the live table as they are:
    // a date is checked here, as the store writes it ("YYYY-MM-DD" of a real day from the year 1;
    // date() with a shift moves 30 February on to March).
    for (const Field &field : m_layout.fields) {
        if (field.type != FieldType::Date)
            continue;
        const QVariant wrong = reader().scalar(
            QStringLiteral("SELECT %1 FROM %2.%3 WHERE %1 IS NOT NULL AND (typeof(%1) <> 'text' OR %1 < '0001-01-01' "
                           "OR date(%1, '+0 days') IS NOT %1) LIMIT 1")
                .arg(field.name, schema(), m_layout.name));
        if (wrong.isValid())
            throw StoreError(QString(), QStringLiteral("В таблице %1 поле %2 содержит неверную дату: %3.")
                                            .arg(m_layout.name, field.name, wrong.toString().left(40)));
    }
}

void SqliteTableFile::replaceRows() const
{
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(m_layout.name));
    if (m_file) {
        RowCopy::copyTable(*m_file, m_db, m_layout);
        return;
    }
    // SQLite moves a table whole only into a table without indexes of its own beyond the key:
    // they are built again once the rows are in, which is also faster than keeping them on the
    // way.
    const QList<Schema::TableIndex> indexes = Schema::indexesOf(m_layout.name);
    for (const Schema::TableIndex &index : indexes)
        m_db.exec(QStringLiteral("DROP INDEX IF EXISTS main.%1").arg(index.name));
    m_db.exec(copyStatement(m_db, m_layout, m_schema, QStringLiteral("main")));
    for (const Schema::TableIndex &index : indexes)
        m_db.exec(index.createStatement());
}
