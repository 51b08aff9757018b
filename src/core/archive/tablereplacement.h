#pragma once

#include "archiveprogress.h"
#include "cabinet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class Database;
class SqliteTableFile;
struct TableLayout;

// Replaces whole tables of the live database. Every table is read and checked when it is added,
// before anything is changed; commit() then deletes the old rows and puts in the new ones of all
// tables in one transaction, so the database is either as it was or holds all new tables, also
// when the program is killed on the way.
class TableReplacement
{
public:
    explicit TableReplacement(Database &db);
    ~TableReplacement();

    TableReplacement(const TableReplacement &) = delete;
    TableReplacement &operator=(const TableReplacement &) = delete;

    // The main table an archive entry stands for: "<table>.DB", letter case ignored; nothing for
    // any other name.
    static const TableLayout *layoutOf(const QString &entryName);

    // A table file extracted from an archive for the table of `layout`, recognised by its
    // content: this program's SQLite table file, or a Paradox table in the layout of the system
    // this program replaces (fields found by name, text cut to the field widths). Throws
    // ArchiveError naming the entry.
    void addFile(const TableLayout &layout, const Cabinet::ExtractedFile &file);
    // Rows already in the fields of `layout`, in its order, as they are bound to statements.
    void addRows(const TableLayout &layout, QList<QVariantList> rows);

    bool isEmpty() const { return m_tables.empty(); }
    QStringList tableNames() const;

    // Replaces every table added, in one transaction. Throws StoreError; the database then is as
    // it was.
    void commit(const ArchiveProgress &progress = {});

private:
    struct Table;
    void add(Table table);

    Database &m_db;
    std::vector<Table> m_tables;
};
