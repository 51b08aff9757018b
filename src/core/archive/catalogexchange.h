#pragma once

#include "archiveprogress.h"

#include <QDate>
#include <QString>

class Database;

// The exchange of the price catalog between installations: an archive holding "version.txt" with
// the current version line and "SprTov.DB", the table file of the catalog.
namespace CatalogExchange {

// "Справочники 11-03-2009.spr" for 11 March 2009.
QString defaultFileName(const QDate &date);

// Writes the exchange file (see TableArchive). Throws StoreError or ArchiveError.
void exportTo(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress = {});

// Replaces the whole catalog, in one transaction, with the one the archive holds: its
// "Catalog.DB" when it is a full backup, else its "SprTov.DB". Nothing else of the archive is
// read. The archive is extracted into a scratch folder under tempDir, removed afterwards. Throws ArchiveError (refused, nothing changed), StoreError or MoneyError.
void importFrom(Database &db, const QString &filePath, const QString &tempDir, const ArchiveProgress &progress = {});

} // namespace CatalogExchange
