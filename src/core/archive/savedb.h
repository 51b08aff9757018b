#pragma once

#include "archiveprogress.h"

#include <QString>

class Database;

// Writes a backup of the whole main database into filePath: "version.txt" with the current
// version line, then one table file per main table named after it ("BContent.DB",
// "BSmeta.DB" ...) in the order of Schema::tables(), from one read snapshot (see TableArchive).
// Throws StoreError or ArchiveError; an older file at filePath then stays as it was.
void SaveDB(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress = {});
