#pragma once

#include "archiveprogress.h"

#include <QString>
#include <QStringList>

class Database;

// Loads a backup of the older version of the program (version line "Корвена 2.5"): its catalog of
// groups and goods, its estimates as documents with flat lists of goods, their coefficients, the
// payments and the expenses, all Paradox tables, converted into the tree layout of this program.
//
// Catalog: the fixed rows 1 "Все разделы", 2 "Работы", 3 "Материалы"; every work group (Tip 2)
// and then every material group (Tip 1) a section with the key Un + 3 under 2 or 3; every good a
// work or material under its group's section, keyed on from the largest group key onwards.
//
// Estimates (IdSmeta = Docum.Un): the root 1 "Смета", "Работы" 2 and "Материалы" 3 under it, each
// group used a section Un + 3 under them, each line BDoc.Un + 3 + M (M the largest group key)
// under its group. A coefficient of a whole estimate belongs to "Работы": it multiplies its Koef
// and the KoefOut of everything below it. A line's coefficients multiply its Koef. Every section
// and the root hold the exact sum of their children's contributions, so the editor's totals hold
// from the first opening. An estimate with both old sums 0 is left out unless payments or
// expenses belong to it; payments and expenses of estimates that are not loaded are left out too,
// since a later estimate could take their key.
//
// The archive is read and converted whole before the database is touched; then the catalog,
// estimates, content, coefficients, payments and expenses are replaced in one transaction.
// Templates stay as they are. Throws ArchiveError (refused: nothing changed), StoreError or
// MoneyError (rolled back).
namespace OlderDatabase {

// The older tables the load reads, as their files are named in the archive.
QStringList tableFiles();

void load(Database &db, const QString &filePath, const ArchiveProgress &progress = {});

} // namespace OlderDatabase
