#pragma once

#include <QString>

// Price catalogs for the catalog benchmarks: for each size in Sizes a program folder of its own
// whose Base/ holds korvena.db with that many works and materials. Every catalog has the same
// SectionRows rows that are not items: the root "Все разделы", "Работы" and "Материалы", twenty
// groups of sections under those two, and the sections that hold the items. The names share
// their words ("Штукатурка стен гипсовая 20 мм", "Штукатурка гипсовая, мешок 30 кг",
// "Демонтаж штукатурки ..."), so a search inside the names finds items in many sections. The
// same seed always gives the same database.
namespace CatalogData {

inline constexpr int Sizes[] = {1000, 10000, 100000};
inline constexpr int SectionRows = 300;

// The program folder of the catalog with that many items under dataDir (dataDir/catalog/<items>/),
// building its database first when it is missing, was made by another version of this generator
// or no longer holds what it was built with; the database file is DataGenerator::databasePath()
// of it. Throws std::runtime_error when the database cannot be written or comes out inconsistent.
QString ensureCatalog(const QString &dataDir, int items);

} // namespace CatalogData
