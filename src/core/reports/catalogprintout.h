#pragma once

#include "reportdata.h"

#include <optional>

class CatalogModel;

// The data of the catalog printout (report kind 3): the whole catalog or one section, in the
// order the catalog's tree shows it.
// Report variable: "IsTree". Dataset "Список": "Название", "ЕдИзм", "Стоимость" ("#0.00", items
// only), the flag "Раздел" (a section heading), and "Уровень" / "Отступ" for indentation.
namespace CatalogPrintout {

// sectionId: a section printout (an item prints its own section); none for the whole catalog.
ReportData build(const CatalogModel &catalog, std::optional<int> sectionId, bool isTree);

} // namespace CatalogPrintout
