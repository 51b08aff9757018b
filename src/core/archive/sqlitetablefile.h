#pragma once

#include "archiveprogress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Database;
struct TableLayout;

// The table files of this program's backups and exchange files: each one an SQLite database
// holding exactly one main table, created by the same statement as the live table (fields,
// types, key) and holding its rows as the live store does, amounts as INTEGER ten-thousandths.
//
// On SQLite both directions go through the live connection, so rows are copied by SQLite itself:
// a table file is attached to it as a schema of its own. A server cannot attach a file: there the
// file has a connection of its own and the rows are copied between the two.
class SqliteTableFile
{
public:
    // Writes each table into a table file of its own, folder/<table>.DB, all from one read
    // snapshot of the live database: a backup taken while another workstation writes holds a
    // state the database really had. Returns the files' paths in the order of `tables`. Throws
    // StoreError.
    static QStringList writeSnapshot(Database &db, const QList<TableLayout> &tables, const QString &folder,
                                     const ArchiveProgress &progress = {});

    // Attaches the table file at filePath (a scratch file, extracted from an archive) to the live
    // connection, or opens it beside it, and checks it before anything reads its rows: its schema
    // holds exactly the table of `layout` as this program creates it (nothing else, no other
    // fields), then PRAGMA integrity_check finds it sound, then every date in it is a day. Throws
    // ArchiveError naming entryName.
    SqliteTableFile(Database &db, const TableLayout &layout, const QString &filePath, const QString &entryName);
    // Detaches the file.
    ~SqliteTableFile();

    SqliteTableFile(const SqliteTableFile &) = delete;
    SqliteTableFile &operator=(const SqliteTableFile &) = delete;

    // Replaces the rows of the live table of the same name by all of its rows. Runs inside the
    // caller's transaction.
    void replaceRows() const;

private:
    void checkSchema();
    void checkIntegrity();
    void checkDates();
    void detach() noexcept;
    // The connection that reads the file, and the file's schema name on it.
    Database &reader() const;
    QString schema() const;

    Database &m_db;
    const TableLayout &m_layout;
    QString m_entryName;
    QString m_schema;                 // the name it is attached under, or
    std::unique_ptr<Database> m_file;  // its own connection
};
