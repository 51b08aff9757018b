/*
 * Collects the tables a restore will replace and replaces them in one transaction. An archive
 * entry is matched to a main table by its name and recognised by its first bytes. It is then
 * either attached as a checked SQLite table file or read whole as Paradox rows converted to the
 * layout's stored values; rows can also be added directly. A later addition for the same table
 * replaces the earlier one. commit() empties and refills each table in order of first addition,
 * then records keys and, when ReplacedEstimates concerns any of the tables, the replaced
 * estimates, all before committing.
 */
#include "tablereplacement.h"

#include "archiveerror.h"
#include "paradoxtable.h"
#include "sqlitetablefile.h"
#include "tablefile.h"
#include "tablereader.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/replacedestimates.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

// file is set for SQLite table files; otherwise rows holds values in the layout's field order.
struct TableReplacement::Table
{
    const TableLayout *layout = nullptr;
    std::unique_ptr<SqliteTableFile> file;  // rows copied from the file, or
    QList<QVariantList> rows;               // these rows
};

namespace {

// Enough of a file to tell its format.
constexpr qint64 HeaderBytes = 128;

// Converts one cell by the layout field's type: the reader's type checks run first, then SqlValue
// gives the stored form, with the field's width for text.
QVariant storedValue(const TableReader &reader, qsizetype row, int column, const Field &field)
{
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return SqlValue::integer(reader.integer(row, column));
    case FieldType::Money:
        return SqlValue::money(reader.money(row, column));
    case FieldType::Text:
        return SqlValue::text(reader.text(row, column), field.width);
    case FieldType::Date:
        return SqlValue::date(reader.date(row, column));
    }
    // A field type the switch does not list gives a null value.
    return QVariant();
}

// A Paradox table's rows in the fields of the layout. A row without its key, or with the key of
// another row, is refused here rather than by the store, with a message that names the table.
QList<QVariantList> paradoxRows(const TableLayout &layout, const QByteArray &bytes, const QString &entryName)
{
    const TableData data = ParadoxTable::read(bytes, entryName);
    const TableReader reader(data, entryName);
    // columns[f] is the file's column of the layout's f-th field, so a file with reordered fields
    // is read in layout order. field() throws for a missing field.
    QList<int> columns;
    QList<int> keyPositions;
    for (const Field &field : layout.fields) {
        columns.append(reader.field(field.name));
        // Key positions index into the row being built, which follows the layout's order.
        if (layout.key.contains(field.name))
            keyPositions.append(int(columns.size() - 1));
    }

    QList<QVariantList> rows;
    rows.reserve(reader.rowCount());
    QSet<QString> keys;
    for (qsizetype r = 0; r < reader.rowCount(); ++r) {
        QVariantList row;
        row.reserve(layout.fields.size());
        for (qsizetype f = 0; f < layout.fields.size(); ++f)
            row.append(storedValue(reader, r, columns[f], layout.fields[f]));
        QStringList key;
        for (const int position : keyPositions) {
            // Checked after conversion, so a value stored as NULL in any readable type counts as
            // missing.
            if (row[position].isNull())
                throw ArchiveError(ArchiveError::Reason::WrongLayout,
                                   QStringLiteral("В таблице «%1» есть запись без ключа (поле %2). Таблица повреждена: "
                                                  "выберите другую копию.")
                                       .arg(entryName, layout.fields[position].name));
            key.append(row[position].toString());
        }
        // For example, key values 12 and 3 join as "12/3"; a later row joining to the same text is
        // refused.
        const QString joined = key.join(u'/');
        if (keys.contains(joined))
            throw ArchiveError(ArchiveError::Reason::WrongLayout,
                               QStringLiteral("В таблице «%1» ключ %2 записан дважды. Таблица повреждена: выберите "
                                              "другую копию.")
                                   .arg(entryName, joined));
        keys.insert(joined);
        rows.append(row);
    }
    return rows;
}

// Rows must hold one value per layout field, in field order: values are bound by position and
// passed through boundForm for the store.
void insertRows(Database &db, const TableLayout &layout, const QList<QVariantList> &rows)
{
    QStringList names;
    QStringList marks;
    for (const Field &field : layout.fields) {
        names.append(field.name);
        marks.append(QStringLiteral("?"));
    }
    // One statement prepared for all rows.
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(layout.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariantList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            insert.bindValue(int(i), db.boundForm(row[i]));
        db.execPrepared(insert);
    }
}

} // namespace

TableReplacement::TableReplacement(Database &db) : m_db(db)
{
}

TableReplacement::~TableReplacement() = default;

// For example, "BSmeta.db" becomes "BSmeta", which is looked up in Schema::table. The suffix's
// letter case is ignored, the table name's is not, and a name without the suffix gives nullptr.
const TableLayout *TableReplacement::layoutOf(const QString &entryName)
{
    const QString suffix = QStringLiteral(".DB");
    if (!entryName.endsWith(suffix, Qt::CaseInsensitive))
        return nullptr;
    return Schema::table(entryName.chopped(suffix.size()));
}

void TableReplacement::addFile(const TableLayout &layout, const Cabinet::ExtractedFile &file)
{
    // Opened only to peek at the header and, for Paradox, to read it whole. A SQLite table file is
    // opened again by its path.
    QFile bytes(file.path);
    if (!bytes.open(QIODevice::ReadOnly))
        throw ArchiveError(ArchiveError::Reason::CannotOpen,
                           QStringLiteral("Не удалось прочитать таблицу «%1», извлечённую из архива, в папке Temp "
                                          "программы. Проверьте доступ к этой папке.")
                               .arg(file.name),
                           bytes.errorString());
    Table table;
    table.layout = &layout;
    // peek() does not move the read position, so readAll() afterwards still gets the file from its
    // first byte.
    if (TableFile::require(bytes.peek(HeaderBytes), file.name) == TableFile::Format::Sqlite)
        table.file = std::make_unique<SqliteTableFile>(m_db, layout, file.path, file.name);
    else
        // The tables of the system this program replaced are small: read whole.
        table.rows = paradoxRows(layout, bytes.readAll(), file.name);
    add(std::move(table));
}

void TableReplacement::addRows(const TableLayout &layout, QList<QVariantList> rows)
{
    Table table;
    table.layout = &layout;
    table.rows = std::move(rows);
    add(std::move(table));
}

// Tables are matched by layout pointer. A replaced SqliteTableFile is destroyed here, which
// detaches its file.
void TableReplacement::add(Table table)
{
    for (Table &present : m_tables) {
        if (present.layout == table.layout) {
            present = std::move(table);
            return;
        }
    }
    m_tables.push_back(std::move(table));
}

QStringList TableReplacement::tableNames() const
{
    QStringList names;
    for (const Table &table : m_tables)
        names.append(table.layout->name);
    return names;
}

void TableReplacement::commit(const ArchiveProgress &progress)
{
    report(progress, QStringLiteral("Замена таблиц базы данных"));
    // Nothing is committed before the final commit(); a throw from any table leaves the
    // transaction uncommitted.
    Transaction transaction(m_db);
    bool estimatesReplaced = false;
    for (const Table &table : m_tables) {
        // Once true, the || stops calling concerns() for the remaining tables.
        estimatesReplaced = estimatesReplaced || ReplacedEstimates::concerns(table.layout->name);
        if (table.file) {
            table.file->replaceRows();
        } else {
            // Rows are deleted first, so the new rows cannot clash with keys already in the table.
            m_db.exec(QStringLiteral("DELETE FROM %1").arg(table.layout->name));
            insertRows(m_db, *table.layout, table.rows);
        }
    }
    // The rows came with keys of their own.
    Keys::recordRows(m_db);
    // Recorded inside the same transaction, so it is committed only together with the new rows.
    if (estimatesReplaced)
        ReplacedEstimates::record(m_db);
    transaction.commit();
}
