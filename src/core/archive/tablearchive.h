#pragma once

#include "archiveprogress.h"

#include <QList>
#include <QString>

class Database;
struct TableLayout;

// Writes an archive as this program's backups and exchange files are: "version.txt" with the
// current version line first, then one table file per table (see SqliteTableFile), all taken
// from one read snapshot of the live database.
class TableArchive
{
public:
    struct Member
    {
        const TableLayout *layout;
        QString entryName;  // the table file's name in the archive
    };

    // The table files are made in a scratch folder under tempDir and removed afterwards. The
    // archive is written beside filePath and replaces it only when complete, so a failure leaves
    // an older file as it was. Throws StoreError or ArchiveError.
    static void write(Database &db, const QString &filePath, const QString &tempDir, const QList<Member> &members,
                      const ArchiveProgress &progress = {});
};
