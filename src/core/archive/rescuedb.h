#pragma once

#include "archiveprogress.h"

#include <QString>
#include <QStringList>

class Database;

// Restores the main database from the backup at filePath. The archive is extracted into a scratch
// folder under tempDir, removed afterwards, and all of it is checked before the database is
// touched: "version.txt" first with the current version line, then every
// entry named after a main table ("BSmeta.DB" ...) a sound table file of that table, this
// program's SQLite table file or a Paradox table of the system it replaces. Entries of other
// names are not read. Then the tables the archive holds are replaced in one transaction; the
// others keep their rows. Returns the names of the tables replaced.
//
// Throws ArchiveError (the archive is refused: the database is as it was), StoreError (the
// replacement failed and was rolled back) or MoneyError.
QStringList RescueDB(Database &db, const QString &filePath, const QString &tempDir,
                     const ArchiveProgress &progress = {});
