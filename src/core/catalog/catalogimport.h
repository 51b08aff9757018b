#pragma once

#include "catalogrow.h"
#include "importmapping.h"
#include "money/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// A price list as the import holds it between its steps: the column titles and the rows below
// them, every row as wide as the titles.
struct ImportSheet
{
    QStringList titles;
    QList<QStringList> rows;

    int columnCount() const { return static_cast<int>(titles.size()); }
};

// A work or material taken from a price list, on its way into a catalog section.
struct ImportedItem
{
    QString name;  // never empty
    QString edIzm;
    std::optional<Money> price;
    // The price cell's text when it could not be read as an amount; the item goes in without a
    // price.
    QString unreadablePrice;

    bool priceUnreadable() const { return !unreadablePrice.isEmpty(); }
};

// The spreadsheet import of the catalog: a sheet's block taken in, its rows made into items by a
// mapping of columns, and the items added to one section. Nothing reaches the catalog before
// load().
namespace CatalogImport {

// The longest text a cell keeps.
inline constexpr int CellWidth = 255;

// Called now and then while rows are worked through: rows done, rows in all.
using Progress = std::function<void(int done, int total)>;

// The block a SheetReader gives (titles first) as a sheet: every row as wide as the titles, every
// cell cut to CellWidth, a column without a title named by its letter ("C").
ImportSheet takeSheet(QList<QStringList> block, const Progress &progress = {});

// A price as price lists write it: "1 234,50", "1234.5", digit groups apart by spaces, also
// non-breaking ones, and a trailing "руб." or "р.". Nothing when the text is no amount.
std::optional<Money> parsePrice(const QString &text);

// The items the rows give under the mapping: name, unit and price from their columns, trimmed
// and cut to the widths of the catalog's fields. A row without a name gives none; a price cell
// that is empty gives no price, one that cannot be read gives none either and is kept as
// unreadablePrice. The name must be mapped: without it there is no item.
QList<ImportedItem> convert(const QList<QStringList> &rows, const ImportMapping &mapping);

// The number of items whose price could not be read.
int unreadablePrices(const QList<ImportedItem> &items);

// Adds the items, in their order, to the section of works and materials as the catalog window
// shows it, all in one transaction: keys from the next free key on, kind 4. The rows as stored.
// Throws StoreError, with nothing added, when that section is not stored any more (another
// workstation deleted or changed it) or the store refuses.
QList<CatalogRow> load(Database &db, const CatalogRow &section, const QList<ImportedItem> &items);

} // namespace CatalogImport
