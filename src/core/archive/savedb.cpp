/*
 * Backs up the main database as one archive member per table of Schema::tables(), named
 * "<table>.DB", written by TableArchive::write.
 */
#include "savedb.h"

#include "tablearchive.h"
#include "storage/schema.h"

void SaveDB(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress)
{
    QList<TableArchive::Member> members;
    for (const TableLayout &table : Schema::tables())
        members.append({&table, table.name + QStringLiteral(".DB")});
    TableArchive::write(db, filePath, tempDir, members, progress);
}
