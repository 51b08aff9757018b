/*
 * Builds the catalog printout's data: a row per catalog row in print order, indented by level,
 * plus the IsTree flag.
 */
#include "catalogprintout.h"

#include "catalog/catalogmodel.h"
#include "format/formats.h"
#include "printorder.h"

namespace CatalogPrintout {

ReportData build(const CatalogModel &catalog, std::optional<int> sectionId, bool isTree)
{
    // With a sectionId, PrintOrder::sectionOf first maps it to the section to print; without one,
    // the whole catalog is listed.
    const QList<PrintedRow> order =
        sectionId ? PrintOrder::section(catalog, PrintOrder::sectionOf(catalog, *sectionId, LineKind::Work))
                  : PrintOrder::wholeCatalog(catalog);
    ReportDataset list({QStringLiteral("Название"), QStringLiteral("ЕдИзм"), QStringLiteral("Стоимость"),
                        QStringLiteral("Раздел"), ReportRow::levelField(), ReportRow::indentField()});
    for (const PrintedRow &printed : order) {
        const CatalogRow &item = *catalog.item(printed.id);
        ReportRow row;
        row.setText(QStringLiteral("Название"), item.name);
        row.setText(QStringLiteral("ЕдИзм"), item.edIzm);
        // Only priced items show a price; sections and unpriced items leave it empty.
        row.setText(QStringLiteral("Стоимость"), item.isItem() && item.price ? Formats::Amount(*item.price) : QString());
        row.setFlag(QStringLiteral("Раздел"), !item.isItem());
        // Levels below 1 are raised to 1, so level 0 indents like the first level.
        row.setIndent(std::max(printed.level, 1), isTree);
        list.append(std::move(row));
    }
    ReportData data;
    data.setFlag(QStringLiteral("IsTree"), isTree);
    data.setDataset(QStringLiteral("Список"), std::move(list));
    return data;
}

} // namespace CatalogPrintout
