#pragma once

#include "estimate/contentline.h"
#include "money/money.h"

#include <QString>
#include <QVariant>

#include <optional>

class QSqlQuery;

// One row of the price catalog: the root "Все разделы", a section, or a work or material with
// its unit and price.
struct CatalogRow
{
    int id = 0;
    int parentD = 0;
    QString name;
    QString edIzm;
    std::optional<Money> price;
    int tip = LineKind::Work;

    bool operator==(const CatalogRow &) const = default;

    bool isItem() const { return tip == LineKind::Work; }

    // The fields of Catalog in their fixed order, for select lists, and a row read from a query
    // that selected them.
    static QString columns();
    static CatalogRow fromQuery(const QSqlQuery &query);
};

// The columns in which the catalog is listed: "Название", "Ед.изм", "Стоимость" ("#0.00").
namespace CatalogColumns {
enum Column { Name, EdIzm, Price, Count };
inline constexpr int IdRole = Qt::UserRole;
QString caption(int column);
QString text(const CatalogRow &row, int column);
// What a cell of the row gives in a role: its text, bold type for sections, numbers at the right,
// the row's key (IdRole) and kind (LineKind::Role).
QVariant data(const CatalogRow &row, int column, int role);
} // namespace CatalogColumns
