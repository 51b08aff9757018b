// The catalog side of the spreadsheet import: prices read as price lists write them, rows made
// into items by a mapping of columns, the mapping's refusals, the models of the wizard's grids,
// and the load into a real database in one transaction.

#include "catalog/catalogcommands.h"
#include "catalog/catalogimport.h"
#include "catalog/catalogmodel.h"
#include "catalog/importitemsmodel.h"
#include "catalog/importmapping.h"
#include "catalog/importsheetmodel.h"
#include "storage/storeerror.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <optional>

namespace {

// Unlike the helper in the catalog tests, this keeps the optional, so an unreadable text gives an
// empty price.
std::optional<Money> m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}

// Columns count from 1, with 0 meaning no column chosen; choose's refusals are ignored, so callers
// pass distinct columns.
ImportMapping mapped(int name, int unit, int price)
{
    ImportMapping mapping;
    mapping.choose(ImportMapping::Name, name);
    mapping.choose(ImportMapping::Unit, unit);
    mapping.choose(ImportMapping::Price, price);
    return mapping;
}

// Unit and price default to none, which covers the cases where a sheet leaves them out.
ImportedItem item(const QString &name, const QString &unit = QString(), std::optional<Money> price = std::nullopt)
{
    ImportedItem result;
    result.name = name;
    result.edIzm = unit;
    result.price = price;
    return result;
}

// A catalog of a new installation with one section of works and one of sections.
struct Catalog
{
    TestDatabase t;
    CatalogModel model;
    CatalogCommands commands{t.db(), model};
    // Ids of the two sections made by the constructor, both under section 2.
    int works = 0;
    int sections = 0;

    Catalog()
    {
        commands.reload();
        works = commands.addSection(2, QStringLiteral("Стены"), LineKind::Works);
        sections = commands.addSection(2, QStringLiteral("Отделка"), LineKind::Sections);
    }
    // The section of works as the catalog window shows it.
    CatalogRow worksSection() const { return *model.item(works); }
    // Tip = 4 selects items, and rows come ordered by Id, so list positions match the order of the
    // keys. The where text is spliced into the SQL as given.
    QList<CatalogRow> stored(const QString &where = QStringLiteral("Tip = 4"))
    {
        QList<CatalogRow> rows;
        QSqlQuery query = t.db().exec(QStringLiteral("select %1 from Catalog where %2 order by Id")
                                          .arg(CatalogRow::columns(), where));
        while (query.next())
            rows.append(CatalogRow::fromQuery(query));
        return rows;
    }
};

} // namespace

class TestCatalogImport : public QObject
{
    Q_OBJECT

private slots:
    // Price texts as price lists write them, and the texts that must give no price at all.
    void prices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Money>>("price");
        QTest::newRow("decimal comma") << QStringLiteral("1234,5") << m("1234.5");
        QTest::newRow("decimal point") << QStringLiteral("1234.5") << m("1234.5");
        // Blanks between digit groups are dropped, as are the non-breaking and narrow ones below.
        QTest::newRow("groups apart") << QStringLiteral("1 234,50") << m("1234.5");
        QTest::newRow("non-breaking groups") << QStringLiteral("1\u00A0234\u00A0567,05") << m("1234567.05");
        QTest::newRow("narrow groups") << QStringLiteral("12\u202F000") << m("12000");
        // Each spelling of the rouble sign is dropped after the number, with or without a blank
        // and in any case.
        QTest::newRow("руб.") << QStringLiteral("1 234,50 руб.") << m("1234.5");
        QTest::newRow("руб") << QStringLiteral("350руб") << m("350");
        QTest::newRow("р.") << QStringLiteral("99,90 р.") << m("99.9");
        QTest::newRow("р") << QStringLiteral("99 р") << m("99");
        QTest::newRow("capitals") << QStringLiteral("15 РУБ.") << m("15");
        QTest::newRow("blanks around") << QStringLiteral("  42  ") << m("42");
        // Prices keep four decimals; 0.00005 is half way between 0 and 0.0001 and rounds to the
        // even one, 0.
        QTest::newRow("five decimals round half to even") << QStringLiteral("0,00005") << m("0");
        QTest::newRow("negative") << QStringLiteral("-10,5") << m("-10.5");
        QTest::newRow("empty") << QString() << std::optional<Money>();
        QTest::newRow("words") << QStringLiteral("договорная") << std::optional<Money>();
        QTest::newRow("currency alone") << QStringLiteral("руб.") << std::optional<Money>();
        // Comma and point together are refused rather than read as a group separator and a
        // decimal.
        QTest::newRow("two separators") << QStringLiteral("1,234.50") << std::optional<Money>();
        QTest::newRow("exponent") << QStringLiteral("1.5E+3") << std::optional<Money>();
        QTest::newRow("other currency") << QStringLiteral("10 $") << std::optional<Money>();
        // A number too large for Money gives no price instead of a wrong one.
        QTest::newRow("beyond the range") << QStringLiteral("99999999999999999999") << std::optional<Money>();
    }
    void prices()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Money>, price);
        QCOMPARE(CatalogImport::parsePrice(text), price);
    }

    void sheetFromBlock()
    {
        // Longer than CellWidth, so the last row's second cell shows the cut.
        const QString long300(300, u'ж');
        QList<QStringList> block{{QStringLiteral("Наименование"), QString(), QStringLiteral("Цена")}};
        for (int row = 0; row < 10000; ++row)
            block.append({QStringLiteral("работа %1").arg(row), long300, QStringLiteral("1,5")});
        QList<std::pair<int, int>> reports;
        // The first row of the block becomes the titles, and the callback reports progress as rows
        // done out of the total.
        const ImportSheet sheet = CatalogImport::takeSheet(block, [&](int done, int total) { reports.append({done, total}); });
        // A column without a title is named by its letter, as the user sees it in the sheet.
        QCOMPARE(sheet.titles, QStringList({QStringLiteral("Наименование"), QStringLiteral("B"), QStringLiteral("Цена")}));
        // The title row is not counted, so 10000 rows remain.
        QCOMPARE(sheet.rows.size(), 10000);
        QCOMPARE(sheet.rows.first().at(0), QStringLiteral("работа 0"));
        QCOMPARE(sheet.rows.last().at(1), long300.left(CatalogImport::CellWidth));
        // Progress is reported every 4096 rows and at the end: 4096, 8192 and 10000, three
        // reports.
        QCOMPARE(reports.size(), 3);
        QCOMPARE(reports.last(), std::make_pair(10000, 10000));
        QCOMPARE(reports.first(), std::make_pair(4096, 10000));

        // Columns named beyond Z, and a block of titles alone.
        QList<QStringList> wide{QStringList(28)};
        wide[0][0] = QStringLiteral("Название");
        const ImportSheet titlesOnly = CatalogImport::takeSheet(wide);
        // Columns 26 to 28 are named Z, AA and AB.
        QCOMPARE(titlesOnly.titles.mid(25), QStringList({QStringLiteral("Z"), QStringLiteral("AA"), QStringLiteral("AB")}));
        QVERIFY(titlesOnly.rows.isEmpty());
        // An empty block gives a sheet without columns.
        QCOMPARE(CatalogImport::takeSheet({}).columnCount(), 0);
        // Rows of another width than the titles are made as wide.
        const ImportSheet ragged = CatalogImport::takeSheet({{QStringLiteral("а"), QStringLiteral("б")},
                                                             {QStringLiteral("1")},
                                                             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}});
        // The short row is padded with an empty cell and the long one loses its third cell, so
        // every row has the two columns of the titles.
        QCOMPARE(ragged.rows, QList<QStringList>({{QStringLiteral("1"), QString()}, {QStringLiteral("1"), QStringLiteral("2")}}));
    }

    void itemsFromRows()
    {
        const QString longName(300, u'н');
        const QList<QStringList> rows{
            {QStringLiteral("1"), QStringLiteral("  Штукатурка  "), QStringLiteral("м2"), QStringLiteral("350,50")},
            {QStringLiteral("2"), QString(), QStringLiteral("м2"), QStringLiteral("10")},       // no name
            {QStringLiteral("3"), QStringLiteral("   "), QStringLiteral("шт"), QStringLiteral("10")},  // blanks only
            {QStringLiteral("4"), longName, QString(40, u'е'), QStringLiteral("договорная")},
            {QStringLiteral("5"), QStringLiteral("Грунтовка"), QString(), QString()},
        };
        // Name from column 2, unit from 3 and price from 4; rows whose name is empty or blank are
        // dropped, so five rows give three items.
        const QList<ImportedItem> items = CatalogImport::convert(rows, mapped(2, 3, 4));
        QCOMPARE(items.size(), 3);
        // The name is trimmed of blanks.
        QCOMPARE(items[0].name, QStringLiteral("Штукатурка"));
        QCOMPARE(items[0].edIzm, QStringLiteral("м2"));
        QCOMPARE(items[0].price, m("350.5"));
        QVERIFY(!items[0].priceUnreadable());
        // Cut to the widths of the catalog's fields; a price that cannot be read keeps its text.
        QCOMPARE(items[1].name, longName.left(255));
        QCOMPARE(items[1].edIzm.size(), 30);
        QCOMPARE(items[1].price, std::nullopt);
        // The text that could not be read is kept with the item, so the user can correct it later.
        QCOMPARE(items[1].unreadablePrice, QStringLiteral("договорная"));
        // An empty price cell is no price, and nothing unreadable.
        QCOMPARE(items[2].price, std::nullopt);
        QVERIFY(!items[2].priceUnreadable());
        // Only the item with договорная counts; Грунтовка has no price and nothing unreadable.
        QCOMPARE(CatalogImport::unreadablePrices(items), 1);

        // Without a unit or a price column the items have neither; without a name column, no items.
        const QList<ImportedItem> namesOnly = CatalogImport::convert(rows, mapped(2, 0, 0));
        QCOMPARE(namesOnly.size(), 3);
        for (const ImportedItem &only : namesOnly) {
            QVERIFY(only.edIzm.isEmpty());
            QCOMPARE(only.price, std::nullopt);
            QVERIFY(!only.priceUnreadable());
        }
        // With no name column every row lacks a name, so nothing is made.
        QVERIFY(CatalogImport::convert(rows, mapped(0, 3, 4)).isEmpty());
    }

    // The choices of the three combo boxes, one after another: the target, the column asked for,
    // whether it is taken, and the columns of name, unit and price afterwards.
    void mapping_data()
    {
        using Step = std::tuple<ImportMapping::Target, int, bool, int, int, int>;
        // Each step is the target, the chosen column, whether choose accepts it, and the name,
        // unit and price columns afterwards.
        QTest::addColumn<QList<Step>>("steps");
        const auto N = ImportMapping::Name;
        const auto U = ImportMapping::Unit;
        const auto P = ImportMapping::Price;
        QTest::newRow("three columns") << QList<Step>{{N, 1, true, 1, 0, 0}, {U, 2, true, 1, 2, 0}, {P, 3, true, 1, 2, 3}};
        QTest::newRow("unit refused the name's column")
            << QList<Step>{{N, 1, true, 1, 0, 0}, {U, 1, false, 1, 0, 0}, {P, 1, false, 1, 0, 0}};
        QTest::newRow("a new name column frees the old one")
            << QList<Step>{{N, 1, true, 1, 0, 0}, {N, 2, true, 2, 0, 0}, {U, 1, true, 2, 1, 0}};
        QTest::newRow("Не выбрано frees the column")
            << QList<Step>{{N, 1, true, 1, 0, 0}, {U, 2, true, 1, 2, 0}, {P, 2, false, 1, 2, 0},
                           {U, 0, true, 1, 0, 0}, {P, 2, true, 1, 0, 2}};
        QTest::newRow("choosing its own column again")
            << QList<Step>{{P, 3, true, 0, 0, 3}, {P, 3, true, 0, 0, 3}};
    }
    void mapping()
    {
        using Step = std::tuple<ImportMapping::Target, int, bool, int, int, int>;
        QFETCH(QList<Step>, steps);
        ImportMapping mapping;
        for (const auto &[target, column, taken, name, unit, price] : steps) {
            QCOMPARE(mapping.choose(target, column), taken);
            QCOMPARE(mapping.column(ImportMapping::Name), name);
            QCOMPARE(mapping.column(ImportMapping::Unit), unit);
            QCOMPARE(mapping.column(ImportMapping::Price), price);
        }
        // Read again with fewer columns, a mapping keeps only a column the sheet still has.
        mapping = mapped(1, 4, 2);
        // The unit's column 4 lies beyond three columns and falls back to 0; name and price keep
        // theirs.
        mapping.keepWithin(3);
        QCOMPARE(mapping.column(ImportMapping::Name), 1);
        QCOMPARE(mapping.column(ImportMapping::Unit), 0);
        QCOMPARE(mapping.column(ImportMapping::Price), 2);
    }

    void sheetModelColoursAndEdits()
    {
        ImportSheetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSheet(CatalogImport::takeSheet({{QStringLiteral("Название"), QStringLiteral("Ед."), QStringLiteral("Цена")},
                                                 {QStringLiteral("Шпаклевка"), QStringLiteral("кг"), QStringLiteral("12,5")}}));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Цена"));
        // The vertical header gives the sheet row number, counting the title row as 1, so the
        // first data row is 2.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 2);  // the row of the sheet
        // Name in column 3 and price in column 1; index columns count from 0, so index column 2 is
        // the name and index column 0 the price.
        model.setMapping(mapped(3, 0, 1));
        // Each mapped column has its own background: this one for the name, the next for the
        // price, and a third for the unit below; unmapped columns return no colour.
        QCOMPARE(model.index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 215, 215));
        QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(213, 213, 234));
        QVERIFY(!model.index(0, 1).data(Qt::BackgroundRole).isValid());  // the window's colour
        model.setMapping(mapped(3, 2, 0));
        QCOMPARE(model.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 191));
        QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());

        // A cell edit is accepted but cut to CellWidth, as when the sheet was taken.
        QVERIFY(model.setData(model.index(0, 0), QString(400, u'ш')));
        QCOMPARE(model.sheet().rows.at(0).at(0).size(), CatalogImport::CellWidth);
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    }

    void itemsModelChecksNamesAndCountsPrices()
    {
        ImportItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // nameRequired fires when an edit would empty a name; unreadablePricesChanged carries the
        // new count of unreadable prices.
        QSignalSpy refused(&model, &ImportItemsModel::nameRequired);
        QSignalSpy counted(&model, &ImportItemsModel::unreadablePricesChanged);
        ImportedItem unreadable = item(QStringLiteral("Краска"));
        unreadable.unreadablePrice = QStringLiteral("договорная");
        model.setItems({item(QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("350.5")), unreadable});
        QCOMPARE(model.unreadablePrices(), 1);
        // setItems counts the unreadable prices and signals the count.
        QCOMPARE(counted.takeLast().at(0).toInt(), 1);
        QCOMPARE(model.headerData(ImportItemsModel::EdIzm, Qt::Horizontal).toString(), QStringLiteral("Ед.изм."));
        // A price is shown with two decimals, and an unreadable one as its kept text.
        QCOMPARE(model.index(0, ImportItemsModel::Price).data().toString(), QStringLiteral("350.50"));
        QCOMPARE(model.index(1, ImportItemsModel::Price).data().toString(), QStringLiteral("договорная"));
        // The row with an unreadable price is marked with unreadableColour; other rows keep the
        // window's colour.
        QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), ImportItemsModel::unreadableColour());
        QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());

        // A name cannot be emptied; it is trimmed otherwise.
        QVERIFY(!model.setData(model.index(0, ImportItemsModel::Name), QStringLiteral("   ")));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(model.items().at(0).name, QStringLiteral("Штукатурка"));
        QVERIFY(model.setData(model.index(0, ImportItemsModel::Name), QStringLiteral(" Штукатурка гипсовая ")));
        QCOMPARE(model.items().at(0).name, QStringLiteral("Штукатурка гипсовая"));
        // A unit is cut to 30 characters, as on conversion.
        QVERIFY(model.setData(model.index(0, ImportItemsModel::EdIzm), QString(40, u'м')));
        QCOMPARE(model.items().at(0).edIzm.size(), 30);

        // A price put right clears the mark; one that cannot be read marks the row; an empty one
        // is no price.
        QVERIFY(model.setData(model.index(1, ImportItemsModel::Price), QStringLiteral("1 200 руб.")));
        QCOMPARE(model.items().at(1).price, m("1200"));
        QCOMPARE(model.unreadablePrices(), 0);
        QCOMPARE(counted.takeLast().at(0).toInt(), 0);
        // An unreadable price empties the price and marks the row again.
        QVERIFY(model.setData(model.index(0, ImportItemsModel::Price), QStringLiteral("по запросу")));
        QCOMPARE(model.unreadablePrices(), 1);
        QCOMPARE(model.items().at(0).price, std::nullopt);
        // An empty price is no price and clears the mark, and the edit text is empty too.
        QVERIFY(model.setData(model.index(0, ImportItemsModel::Price), QString()));
        QCOMPARE(model.unreadablePrices(), 0);
        QVERIFY(!model.items().at(0).priceUnreadable());
        QCOMPARE(model.index(0, ImportItemsModel::Price).data(Qt::EditRole).toString(), QString());
    }

    void loadAddsAllUnderTheSection()
    {
        Catalog c;
        // A hole below the largest key is never filled: keys run on from the largest one.
        const int kept = c.commands.addItem(c.works, {QStringLiteral("Старая работа"), QStringLiteral("м2"), *m("1")});
        const int removed = c.commands.addItem(c.works, {QStringLiteral("Удалённая"), QString(), *m("1")});
        const int largest = c.commands.addSection(2, QStringLiteral("Полы"), LineKind::Works);
        c.commands.remove(removed);
        QVERIFY(kept < removed && removed < largest);

        ImportedItem unreadable = item(QStringLiteral("Краска"), QStringLiteral("л"));
        unreadable.unreadablePrice = QStringLiteral("договорная");
        const QList<ImportedItem> items{item(QStringLiteral("Штукатурка"), QStringLiteral("м2"), m("350.5")),
                                        item(QStringLiteral("Грунтовка")), unreadable,
                                        item(QStringLiteral("Дорогая"), QString(), m("922337203685477.5807"))};
        // load returns the rows it stored, which must equal the rows read back from the table.
        const QList<CatalogRow> loaded = CatalogImport::load(c.t.db(), c.worksSection(), items);
        const QList<CatalogRow> stored = c.stored(QStringLiteral("Id > %1").arg(largest));
        QCOMPARE(stored, loaded);
        QCOMPARE(stored.size(), 4);
        for (int i = 0; i < stored.size(); ++i) {
            // Keys go on from largest + 1, one per item in list order, never reusing removed's
            // key.
            QCOMPARE(stored[i].id, largest + 1 + i);
            QCOMPARE(stored[i].parentD, c.works);
            QCOMPARE(stored[i].tip, LineKind::Work);
            QCOMPARE(stored[i].name, items[i].name);
        }
        QCOMPARE(stored[0].edIzm, QStringLiteral("м2"));
        QCOMPARE(stored[0].price, m("350.5"));
        QCOMPARE(stored[1].edIzm, QString());
        QCOMPARE(stored[1].price, std::nullopt);
        QCOMPARE(stored[2].price, std::nullopt);
        QCOMPARE(stored[3].price, m("922337203685477.5807"));  // exact to the last ten-thousandth
        // Units and prices left out are stored as NULL, as the catalog's own dialogs store them.
        QCOMPARE(c.t.db().scalar(QStringLiteral("select count(*) from Catalog where Id > ? and EdIzm is null"), {largest}).toInt(), 2);
        QCOMPARE(c.t.db().scalar(QStringLiteral("select count(*) from Catalog where Id > ? and Price is null"), {largest}).toInt(), 2);
    }

    // A list longer than one batch of rows, and one filling batches exactly: every row stored
    // once, in the list's order, under consecutive keys.
    void loadInBatches_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one row") << 1;
        QTest::newRow("whole batches") << 128;
        // 1000 rows span several batches and leave a remainder.
        QTest::newRow("batches and a rest") << 1000;
    }
    void loadInBatches()
    {
        QFETCH(int, count);
        Catalog c;
        // The next key is one past the largest stored, as load numbers its rows.
        const int first = c.t.db().scalar(QStringLiteral("select max(Id) + 1 from Catalog")).toInt();
        QList<ImportedItem> items;
        for (int i = 0; i < count; ++i)
            items.append(item(QStringLiteral("работа %1").arg(i), QStringLiteral("м2"), Money::fromUnits(i)));
        CatalogImport::load(c.t.db(), c.worksSection(), items);
        const QList<CatalogRow> stored = c.stored();
        QCOMPARE(stored.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(stored[i].id, first + i);
            QCOMPARE(stored[i].name, items[i].name);
            QCOMPARE(stored[i].price, items[i].price);
        }
    }

    // The catalog window puts the loaded rows into its model at once: they stand under their
    // section in the order of names, under keys never given before (not that of a row deleted
    // elsewhere, which the model may still show), and the model reads as the database.
    void loadedRowsIntoTheModel()
    {
        Catalog c;
        // Added and removed, so its key is the largest given and is now free.
        const int deleted = c.commands.addItem(c.works, {QStringLiteral("Старая"), QString(), *m("1")});
        c.commands.remove(deleted);
        QAbstractItemModelTester tester(&c.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<CatalogRow> loaded = CatalogImport::load(
            c.t.db(), c.worksSection(),
            {item(QStringLiteral("Шпаклевка")), item(QStringLiteral("Анкер")), item(QStringLiteral("Грунтовка"))});
        // The key of the deleted row is not reused: the first loaded row gets the one after it.
        QCOMPARE(loaded.first().id, deleted + 1);
        // The loaded rows go under their section in name order, not in the order loaded.
        c.model.insertItems(loaded);
        QStringList names;
        for (int id : c.model.childrenOf(c.works))
            names.append(c.model.item(id)->name);
        QCOMPARE(names, QStringList({QStringLiteral("Анкер"), QStringLiteral("Грунтовка"), QStringLiteral("Шпаклевка")}));
        CatalogModel reread;
        CatalogCommands(c.t.db(), reread).reload();
        QList<CatalogRow> shown = c.model.allItems();
        QList<CatalogRow> stored = reread.allItems();
        // Both lists are sorted by id because the two models may list rows in different orders.
        const auto byId = [](const CatalogRow &a, const CatalogRow &b) { return a.id < b.id; };
        std::sort(shown.begin(), shown.end(), byId);
        std::sort(stored.begin(), stored.end(), byId);
        QCOMPARE(shown, stored);
    }

    void loadRefusesAGoneSection_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted elsewhere") << QStringLiteral("delete from Catalog where Id = %1");
        // Tip 2 makes it a section of sections; Tip 4 below makes it an item.
        QTest::newRow("now a section of sections") << QStringLiteral("update Catalog set Tip = 2 where Id = %1");
        QTest::newRow("now an item") << QStringLiteral("update Catalog set Tip = 4 where Id = %1");
        // Deleted, and its key given to a section of works added elsewhere.
        QTest::newRow("another section of works under its key")
            << QStringLiteral("update Catalog set Name = 'Двери' where Id = %1");
    }
    void loadRefusesAGoneSection()
    {
        QFETCH(QString, change);
        Catalog c;
        // The change is made in the database only; worksSection() then returns the model's
        // unchanged copy.
        c.t.db().exec(change.arg(c.works));
        const int before = c.t.count(QStringLiteral("Catalog"));
        try {
            CatalogImport::load(c.t.db(), c.worksSection(), {item(QStringLiteral("Штукатурка"))});
            QFAIL("the load went on into a section that is not there");
        } catch (const StoreError &error) {
            // The error message must contain F5, which the message is required to show.
            QVERIFY2(error.message().contains(QStringLiteral("F5")), qPrintable(error.message()));
        }
        // Nothing is added, and the transaction is closed after the refusal.
        QCOMPARE(c.t.count(QStringLiteral("Catalog")), before);
        QVERIFY(!c.t.db().inTransaction());
    }

    void loadIsAllOrNothing()
    {
        Catalog c;
        // The store refuses the third row: none of the rows before it stays.
        c.t.refuse(QStringLiteral("Catalog"), QStringLiteral("insert"), QStringLiteral("new.Name = 'плохая'"));
        const int before = c.t.count(QStringLiteral("Catalog"));
        // Rows go in by batches; the refused one stands in the third batch.
        QList<ImportedItem> items;
        for (int i = 0; i < 300; ++i)
            items.append(item(i == 150 ? QStringLiteral("плохая") : QStringLiteral("строка %1").arg(i)));
        try {
            CatalogImport::load(c.t.db(), c.worksSection(), items);
            QFAIL("the refused row went unnoticed");
        } catch (const StoreError &error) {
            QVERIFY2(error.fullText().contains(QStringLiteral("отказ хранилища")), qPrintable(error.fullText()));
        }
        // The rows stored before the refusal are gone too: the whole load is undone.
        QCOMPARE(c.t.count(QStringLiteral("Catalog")), before);
        // The database takes the next command as usual.
        c.t.allowAgain();
        QCOMPARE(CatalogImport::load(c.t.db(), c.worksSection(), items).size(), 300);
    }

    void loadRefusesKeysBeyondTheRange()
    {
        Catalog c;
        // With 2147483646 as the largest key, two rows would need keys up to one past 2147483647.
        c.t.db().exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (2147483646, ?, 'последняя', 4)"),
                      {c.works});
        const int before = c.t.count(QStringLiteral("Catalog"));
        // The load fails before storing anything, and the table keeps its count.
        QVERIFY_THROWS_EXCEPTION(StoreError, CatalogImport::load(c.t.db(), c.worksSection(), {item(QStringLiteral("а")),
                                                                                      item(QStringLiteral("б"))}));
        QCOMPARE(c.t.count(QStringLiteral("Catalog")), before);
        // A single row still fits and gets 2147483647.
        QCOMPARE(CatalogImport::load(c.t.db(), c.worksSection(), {item(QStringLiteral("а"))}).first().id, 2147483647);
    }
};

// Runs the import tests without starting a GUI application.
QTEST_GUILESS_MAIN(TestCatalogImport)
#include "tst_catalogimport.moc"
