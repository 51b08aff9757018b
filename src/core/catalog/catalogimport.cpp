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

namespace CatalogImport {

namespace {

// Rows worked through between two progress reports.
constexpr int ProgressStep = 4096;
// Rows one insert statement adds.
constexpr qsizetype RowsPerStatement = 64;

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

// An insert statement of count rows of Catalog.
QSqlQuery prepareInsert(Database &db, qsizetype count)
{
    const QStringList values(count, QStringLiteral("(?, ?, ?, ?, ?, ?)"));
    return db.prepare(QStringLiteral("insert into Catalog (%1) values %2").arg(CatalogRow::columns(), values.join(u',')));
}

// Binds the row as the statement's row number place (from 0).
void bindRow(QSqlQuery &insert, int place, const CatalogRow &row, const Database &db)
{
    const int at = place * 6;
    insert.bindValue(at, row.id);
    insert.bindValue(at + 1, row.parentD);
    insert.bindValue(at + 2, SqlValue::text(row.name, FieldWidth::Name));
    insert.bindValue(at + 3, SqlValue::text(row.edIzm, FieldWidth::Unit));
    insert.bindValue(at + 4, db.boundForm(SqlValue::money(row.price)));
    insert.bindValue(at + 5, row.tip);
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
        QStringList &cells = sheet.rows[row];
        // The readers give rows as wide as the titles; the grids rely on it.
        if (cells.size() != sheet.titles.size())
            cells.resize(sheet.titles.size());
        cutCells(cells);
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

namespace {

QList<CatalogRow> loadUnderFirstFreeKeys(Database &db, const CatalogRow &section, const QList<ImportedItem> &items)
{
    Transaction transaction(db);
    // The section as the database holds it now: another workstation may have deleted or changed
    // it.
    CatalogCommands::requireSection(db, section);
    const int firstKey = Keys::nextCatalogIds(db, items.size());

    QList<CatalogRow> rows;
    rows.reserve(items.size());
    // Counted in 64 bits: the last key may be the largest an int holds.
    qint64 key = firstKey;
    for (const ImportedItem &item : items) {
        CatalogRow row;
        row.id = static_cast<int>(key++);
        row.parentD = section.id;
        row.name = item.name.left(FieldWidth::Name);
        row.edIzm = item.edIzm.left(FieldWidth::Unit);
        row.price = item.price;
        row.tip = LineKind::Work;
        rows.append(std::move(row));
    }
    // One statement, prepared once, adds a batch of rows at a time: a large price list goes in
    // without a statement compiled or run for every row.
    QSqlQuery batch = prepareInsert(db, RowsPerStatement);
    std::optional<QSqlQuery> lastBatch;
    for (qsizetype first = 0; first < rows.size(); first += RowsPerStatement) {
        const qsizetype count = std::min(RowsPerStatement, rows.size() - first);
        if (count < RowsPerStatement)
            lastBatch.emplace(prepareInsert(db, count));
        QSqlQuery &insert = count < RowsPerStatement ? *lastBatch : batch;
        for (qsizetype i = 0; i < count; ++i)
            bindRow(insert, static_cast<int>(i), rows.at(first + i), db);
        db.execPrepared(insert);
    }
    // Done with before the commit, so no statement of ours is left running.
    batch.finish();
    if (lastBatch)
        lastBatch->finish();
    transaction.commit();
    return rows;
}

} // namespace

QList<CatalogRow> load(Database &db, const CatalogRow &section, const QList<ImportedItem> &items)
{
    // Another workstation adding to the catalog at the same moment may take the same keys.
    return db.withFreshKeys([&] { return loadUnderFirstFreeKeys(db, section, items); });
}

} // namespace CatalogImport
