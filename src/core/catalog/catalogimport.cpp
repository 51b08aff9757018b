#include "catalogimport.h"

#include "catalogcommands.h"
#include "estimate/contentline.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "storage/schema.h"
#include "storage/storeerror.h"
#include "storage/values.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace CatalogImport {

namespace {

// Rows worked through between two progress reports.
constexpr int ProgressStep = 4096;

// The letters of a spreadsheet column counted from 1: A, B, ... Z, AA, AB ...
QString columnLetters(int column)
{
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}

void cutCells(QStringList &cells)
{
    for (QString &cell : cells) {
        if (cell.size() > CellWidth)
            cell.truncate(CellWidth);
    }
}

QString cellAt(const QStringList &row, int column)
{
    return column > 0 && column <= row.size() ? row.at(column - 1).trimmed() : QString();
}

} // namespace

ImportSheet takeSheet(QList<QStringList> block, const Progress &progress)
{
    ImportSheet sheet;
    if (block.isEmpty())
        return sheet;
    sheet.titles = block.takeFirst();
    cutCells(sheet.titles);
    for (int column = 1; column <= sheet.columnCount(); ++column) {
        QString &title = sheet.titles[column - 1];
        if (title.trimmed().isEmpty())
            title = columnLetters(column);
    }
    sheet.rows = std::move(block);
    const int total = static_cast<int>(sheet.rows.size());
    for (int row = 0; row < total; ++row) {
        cutCells(sheet.rows[row]);
        if (progress && ((row + 1) % ProgressStep == 0 || row + 1 == total))
            progress(row + 1, total);
    }
    return sheet;
}

std::optional<Money> parsePrice(const QString &text)
{
    QStringView amount = QStringView(text).trimmed();
    // Longest first: "р." would leave the "ру" of "руб." behind.
    for (const QStringView currency : {u"руб.", u"руб", u"р.", u"р"}) {
        if (amount.endsWith(currency, Qt::CaseInsensitive)) {
            amount.chop(currency.size());
            break;
        }
    }
    return Money::parse(amount);
}

QList<ImportedItem> convert(const QList<QStringList> &rows, const ImportMapping &mapping)
{
    QList<ImportedItem> items;
    if (!mapping.isMapped(ImportMapping::Name))
        return items;
    const int nameColumn = mapping.column(ImportMapping::Name);
    const int unitColumn = mapping.column(ImportMapping::Unit);
    const int priceColumn = mapping.column(ImportMapping::Price);
    items.reserve(rows.size());
    for (const QStringList &row : rows) {
        ImportedItem item;
        item.name = cellAt(row, nameColumn).left(FieldWidth::Name);
        if (item.name.isEmpty())
            continue;
        item.edIzm = cellAt(row, unitColumn).left(FieldWidth::Unit);
        const QString price = cellAt(row, priceColumn);
        if (!price.isEmpty()) {
            item.price = parsePrice(price);
            if (!item.price)
                item.unreadablePrice = price;
        }
        items.append(std::move(item));
    }
    return items;
}

int unreadablePrices(const QList<ImportedItem> &items)
{
    return static_cast<int>(std::count_if(items.cbegin(), items.cend(),
                                          [](const ImportedItem &item) { return item.priceUnreadable(); }));
}

QList<CatalogRow> load(Database &db, int sectionId, const QList<ImportedItem> &items)
{
    Transaction transaction(db);
    // The section as the database holds it now: another workstation may have deleted it, or its
    // key may have gone to another section.
    CatalogCommands::requireSection(db, sectionId, LineKind::Works);
    const qint64 firstKey = Keys::nextCatalogId(db);
    if (firstKey < 1 || firstKey + items.size() - 1 > std::numeric_limits<int>::max())
        throw StoreError(QStringLiteral("В каталоге не осталось свободных номеров записей для %1 строк. Загрузите "
                                        "список меньшими частями или обратитесь к администратору базы данных.")
                             .arg(items.size()));

    // One statement prepared once for every row: a large price list goes in without a
    // statement compiled per row.
    QSqlQuery insert(db.connection());
    insert.setForwardOnly(true);
    if (!insert.prepare(QStringLiteral("insert into Catalog (%1) values (?, ?, ?, ?, ?, ?)").arg(CatalogRow::columns())))
        throw db.dialect().errorOf(insert.lastError());

    QList<CatalogRow> rows;
    rows.reserve(items.size());
    int key = static_cast<int>(firstKey);
    for (const ImportedItem &item : items) {
        CatalogRow row;
        row.id = key++;
        row.parentD = sectionId;
        row.name = item.name.left(FieldWidth::Name);
        row.edIzm = item.edIzm.left(FieldWidth::Unit);
        row.price = item.price;
        row.tip = LineKind::Work;
        insert.bindValue(0, row.id);
        insert.bindValue(1, row.parentD);
        insert.bindValue(2, SqlValue::text(row.name, FieldWidth::Name));
        insert.bindValue(3, SqlValue::text(row.edIzm, FieldWidth::Unit));
        insert.bindValue(4, db.boundForm(SqlValue::money(row.price)));
        insert.bindValue(5, row.tip);
        if (!insert.exec())
            throw db.dialect().errorOf(insert.lastError());
        rows.append(std::move(row));
    }
    insert.finish();
    transaction.commit();
    return rows;
}

} // namespace CatalogImport
