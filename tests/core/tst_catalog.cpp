/*
 * Tests the catalog tree as CatalogCommands change it in a test database and CatalogModel shows
 * it. Each test builds a fresh Catalog fixture, calls commands that write rows and update the
 * model together, then checks the model's parent and child lists and often the stored rows as
 * well. QAbstractItemModelTester watches the model in several tests, so any change signalled
 * wrongly fails the test. Later tests cover damaged stored data, drag-and-drop rules, the tree
 * filter's choice of row after a delete, and the search model fed from the model's items.
 */
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/catalogsearch.h"
#include "model/treenavigation.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include "common/sectionfilter.h"
#include <QTest>

namespace {

// Dereferences the parse result without a check, so it is only given literals that parse as money.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The catalog of a new installation, open in a model.
struct Catalog
{
    TestDatabase t;
    CatalogModel model;
    // Declared after t and model because it is built from both, and members are constructed in
    // declaration order.
    CatalogCommands commands{t.db(), model};

    // Loads the stored rows of the new installation into the model, so every test starts from what
    // the database holds.
    Catalog() { commands.reload(); }
    // Returns the children's names in the order the model keeps them, which is what the ordering
    // checks compare.
    QStringList namesUnder(int id) const
    {
        QStringList names;
        for (int child : model.childrenOf(id))
            names.append(model.item(child)->name);
        return names;
    }
};

} // namespace

class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    // Siblings sort by name without regard to letter case, with Ё among the Cyrillic letters after
    // Г and before Ш, not at the end of the alphabet.
    void siblingsInRussianNameOrder()
    {
        Catalog c;
        // Fails the test as soon as the model signals an insert, move or change inconsistently.
        QAbstractItemModelTester tester(&c.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Id 0 is above the tree's one top row; that row, id 1, holds the two sections of a new
        // installation.
        QCOMPARE(c.namesUnder(0), QStringList({QStringLiteral("Все разделы")}));
        QCOMPARE(c.namesUnder(1), QStringList({QStringLiteral("Материалы"), QStringLiteral("Работы")}));
        const int walls = c.commands.addSection(2, QStringLiteral("Стены"), LineKind::Works);
        for (const char *name : {"штукатурка", "Ёмкость", "Грунтовка", "Шпаклёвка", "анкер"})
            c.commands.addItem(walls, {QString::fromUtf8(name), QStringLiteral("м2"), m("10")});
        QCOMPARE(c.namesUnder(walls), QStringList({QStringLiteral("анкер"), QStringLiteral("Грунтовка"),
                                                   QStringLiteral("Ёмкость"), QStringLiteral("Шпаклёвка"),
                                                   QStringLiteral("штукатурка")}));
        // A new name takes the section to its place among its siblings.
        c.commands.renameSection(walls, QStringLiteral("Бетон"));
        // Renaming re-sorts the section among the children of 2, so the new name Бетон comes
        // first.
        QCOMPARE(c.namesUnder(2).first(), QStringLiteral("Бетон"));
        QCOMPARE(c.model.item(walls)->tip, LineKind::Works);  // the kind never changes
        // The model reads back what is stored.
        CatalogModel again;
        // A temporary CatalogCommands fills a second model from the same database; equal rows show
        // that the first model holds exactly what was stored.
        CatalogCommands(c.t.db(), again).reload();
        QCOMPARE(again.itemCount(), c.model.itemCount());
        QCOMPARE(*again.item(walls), *c.model.item(walls));
    }

    // Copying gives a new id with the same name, unit, price and parent; edits go to the database
    // as well as the model.
    void itemsAndTheirCopies()
    {
        Catalog c;
        const int section = c.commands.addSection(2, QStringLiteral("Кровля"), LineKind::Works);
        const int item = c.commands.addItem(section, {QStringLiteral("Шифер"), QStringLiteral("лист"), m("312.5")});
        const int copy = c.commands.copyItem(item);
        QVERIFY(copy != item);
        const CatalogRow *a = c.model.item(item);
        const CatalogRow *b = c.model.item(copy);
        QCOMPARE(b->name, a->name);
        QCOMPARE(b->edIzm, a->edIzm);
        QCOMPARE(b->price, a->price);
        QCOMPARE(b->parentD, section);
        c.commands.editItem(copy, {QStringLiteral("Ондулин"), QStringLiteral("лист"), m("0")});
        // A price of zero stays a price: the optional holds a default Money rather than being
        // empty.
        QCOMPARE(c.model.item(copy)->price, std::optional<Money>(Money()));
        QCOMPARE(c.t.db().scalar(QStringLiteral("select Name from Catalog where Id = ?"), {copy}).toString(),
                 QStringLiteral("Ондулин"));
        QCOMPARE(c.model.findItem(QStringLiteral("Шифер"))->id, item);
        QVERIFY(!c.model.findItem(QStringLiteral("шифер")));  // exact, letter case too
        // findItem only finds rows with a price, so a section's name gives nothing.
        QVERIFY(!c.model.findItem(QStringLiteral("Кровля")));  // sections have no price
    }

    // Removing a section removes every section and item below it, two levels deep here, and leaves
    // rows outside it alone.
    void deletingASectionWithTwoLevels()
    {
        Catalog c;
        const int top = c.commands.addSection(2, QStringLiteral("Дом"), LineKind::Sections);
        const int inner = c.commands.addSection(top, QStringLiteral("Полы"), LineKind::Works);
        const int deeper = c.commands.addSection(top, QStringLiteral("Стены"), LineKind::Sections);
        const int deepest = c.commands.addSection(deeper, QStringLiteral("Кладка"), LineKind::Works);
        c.commands.addItem(inner, {QStringLiteral("Стяжка"), QStringLiteral("м2"), m("450")});
        c.commands.addItem(deepest, {QStringLiteral("Кирпич"), QStringLiteral("шт"), m("12")});
        const int kept = c.commands.addItem(3, {QStringLiteral("Цемент"), QStringLiteral("мешок"), m("350")});
        c.commands.remove(top);
        // Four rows remain: the three of a new installation, which the later remove brings back
        // to, plus kept.
        QCOMPARE(c.t.count(QStringLiteral("Catalog")), 4);
        QVERIFY(!c.model.item(deepest));
        QVERIFY(c.model.item(kept));
        c.commands.remove(kept);
        QCOMPARE(c.t.count(QStringLiteral("Catalog")), 3);
    }

    // The row to select after a delete is the next sibling, or the one before when the row is
    // last.
    void rowShownAfterADelete()
    {
        Catalog c;
        SectionFilter tree(QStringLiteral("Древо разделов"));
        tree.setSourceModel(&c.model);
        const int a = c.commands.addSection(2, QStringLiteral("А"), LineKind::Works);
        const int b = c.commands.addSection(2, QStringLiteral("Б"), LineKind::Works);
        const int v = c.commands.addSection(2, QStringLiteral("В"), LineKind::Sections);
        const int work = c.commands.addItem(a, {QStringLiteral("работа"), QString(), m("1")});
        // Maps the id into the filter, asks for the neighbour there and maps the answer back to an
        // id of the source model.
        const auto neighbourInTree = [&](int id) {
            const QModelIndex index = tree.mapFromSource(c.model.indexOf(id));
            return c.model.idAt(tree.mapToSource(TreeNavigation::neighbourOf(index)));
        };
        QCOMPARE(neighbourInTree(b), v);  // a middle section: the next one
        QCOMPARE(neighbourInTree(v), b);  // the last one: the one before
        // In the tree the items do not count: А's next node is Б, not its work.
        QCOMPARE(neighbourInTree(a), b);
        // Without the filter the neighbour of А is its own first child, the work, since the item
        // now counts as a row.
        QCOMPARE(c.model.neighbourOf(a), work);  // in the whole list it is its first row
    }

    // Rows of another workstation's making: a key that came back with another row (a backup
    // restored there), parents in a circle, a parent below the row itself. The tree stays a tree
    // and its views hear of every change.
    void treeStaysATree()
    {
        Catalog c;
        QAbstractItemModelTester tester(&c.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int section = c.commands.addSection(2, QStringLiteral("Стены"), LineKind::Works);
        const int item = c.commands.addItem(section, {QStringLiteral("Кладка"), QString(), m("1")});
        // Another row came back under the key: the new row replaces the old one.
        const CatalogRow back{item, 3, QStringLiteral("Цемент"), QString(), m("2"), LineKind::Work};
        c.t.db().exec(QStringLiteral("update Catalog set ParentD = ?, Name = ?, Price = ? where Id = ?"),
                      {back.parentD, back.name, SqlValue::money(*back.price), item});
        // Inserting a known id replaces the row: it leaves its old parent, and the item count
        // still equals the table's row count.
        c.model.insertItem(back);
        const int again = item;
        QCOMPARE(c.model.item(again)->parentD, 3);
        QVERIFY(!c.model.childrenOf(section).contains(again));
        QCOMPARE(c.model.itemCount(), c.t.count(QStringLiteral("Catalog")));

        // A parent below the row itself is refused: the row keeps its place.
        CatalogRow moved = *c.model.item(2);
        moved.parentD = section;
        c.model.updateItem(moved);
        QCOMPARE(c.model.item(2)->parentD, 1);
        QCOMPARE(c.model.item(section)->parentD, 2);

        c.commands.remove(section);
        QVERIFY(!c.model.item(section));

        // Damaged data: two sections each other's parent. Both are shown, deleting one ends.
        c.t.db().exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, Tip) values (50, 51, ?, 2), (51, 50, ?, 2)"),
                      {QStringLiteral("Круг"), QStringLiteral("Петля")});
        c.commands.reload();
        QVERIFY(c.model.item(50) && c.model.item(51));
        // After reloading, at least one of the pair is placed at the top level, so both can be
        // reached from id 0.
        QVERIFY(c.model.childrenOf(0).contains(50) || c.model.childrenOf(0).contains(51));
        // The circle holds no items, and listing items under 50 comes back empty.
        QCOMPARE(c.model.itemsByName(50).size(), 0);
        c.commands.remove(50);
        // Removing one member of the circle deletes both stored rows.
        QCOMPARE(c.t.db().scalar(QStringLiteral("select count(*) from Catalog where Id in (50, 51)")).toInt(), 0);
    }

    // Each row names the dragged row and the target by keys of the ids table built in
    // dragAndDropRules, and gives the expected MoveResult as an int.
    void dragAndDropRules_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("onTree");
        QTest::addColumn<int>("result");
        using R = CatalogCommands::MoveResult;
        QTest::newRow("item onto a section of works") << "item" << "works2" << true << int(R::Moved);
        QTest::newRow("item onto a section of sections, tree") << "item" << "sections" << true << int(R::OnlySectionsThere);
        // The same drop gives a different refusal in the tree than in the list, so onTree selects
        // the message.
        QTest::newRow("item onto a section of sections, list") << "item" << "sections" << false << int(R::OnlySubsectionsThere);
        QTest::newRow("item onto an item") << "item" << "other" << false << int(R::OnlySubsectionsThere);
        QTest::newRow("item where it is") << "item" << "works" << true << int(R::Nothing);
        QTest::newRow("section onto the root") << "works" << "root" << true << int(R::Moved);
        QTest::newRow("section onto a section of works") << "sections" << "works2" << true << int(R::OnlyItemsThere);
        // Dropping a section into its own subtree, onto itself, or dragging the root changes
        // nothing.
        QTest::newRow("section onto its own subsection") << "sections" << "inner" << true << int(R::Nothing);
        QTest::newRow("section onto itself") << "sections" << "sections" << true << int(R::Nothing);
        QTest::newRow("the root") << "root" << "sections" << true << int(R::Nothing);
    }
    void dragAndDropRules()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, onTree);
        QFETCH(int, result);
        Catalog c;
        QAbstractItemModelTester tester(&c.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QHash<QString, int> ids;
        // The root is the stored row 1, not a row added by the test.
        ids[QStringLiteral("root")] = 1;
        ids[QStringLiteral("sections")] = c.commands.addSection(2, QStringLiteral("Дом"), LineKind::Sections);
        ids[QStringLiteral("inner")] = c.commands.addSection(ids[QStringLiteral("sections")], QStringLiteral("Этаж"), LineKind::Sections);
        ids[QStringLiteral("works")] = c.commands.addSection(2, QStringLiteral("Полы"), LineKind::Works);
        // works2 lies under 3, so dropping item there moves it out of the section of 2.
        ids[QStringLiteral("works2")] = c.commands.addSection(3, QStringLiteral("Смеси"), LineKind::Works);
        ids[QStringLiteral("item")] = c.commands.addItem(ids[QStringLiteral("works")], {QStringLiteral("Стяжка"), QString(), m("1")});
        ids[QStringLiteral("other")] = c.commands.addItem(ids[QStringLiteral("works")], {QStringLiteral("Плитка"), QString(), m("1")});
        const int id = ids.value(dragged);
        const int parentBefore = c.model.item(id)->parentD;
        // Compared as int because the expected value is stored in the data table as an int.
        QCOMPARE(int(c.commands.move(id, ids.value(target), onTree)), result);
        const int parentNow = c.t.db().scalar(QStringLiteral("select ParentD from Catalog where Id = ?"), {id}).toInt();
        // The stored parent changes only on Moved; every refusal and Nothing leaves it as it was.
        QCOMPARE(parentNow, result == int(CatalogCommands::MoveResult::Moved) ? ids.value(target) : parentBefore);
        // The model's parent must agree with the database after every outcome.
        QCOMPARE(c.model.item(id)->parentD, parentNow);
        if (parentNow != parentBefore)
            QVERIFY(c.model.childrenOf(ids.value(target)).contains(id));
    }

    // Each expected list starts with QString(), the unnamed row, which passes any filter and sorts
    // first.
    void searchNarrowsTheItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QStringList>("shown");
        // Prefix matching ignores case: шту finds Штукатурка but also matches only at the start of
        // a name.
        QTest::newRow("prefix in any case") << QStringLiteral("шту") << true
                                            << QStringList({QString(), QStringLiteral("Штукатурка гипсовая")});
        QTest::newRow("anywhere") << QStringLiteral("гипс") << false
                                  << QStringList({QString(), QStringLiteral("Шпаклевка ГИПСОВАЯ"),
                                                  QStringLiteral("Штукатурка гипсовая")});
        QTest::newRow("prefix misses inner words") << QStringLiteral("гипс") << true << QStringList({QString()});
        // An empty text keeps every row.
        QTest::newRow("nothing typed") << QString() << true
                                       << QStringList({QString(), QStringLiteral("Шпаклевка ГИПСОВАЯ"),
                                                       QStringLiteral("Штукатурка гипсовая")});
    }
    void searchNarrowsTheItems()
    {
        QFETCH(QString, text);
        QFETCH(bool, prefix);
        QFETCH(QStringList, shown);
        Catalog c;
        const int walls = c.commands.addSection(2, QStringLiteral("Стены"), LineKind::Works);
        const int other = c.commands.addSection(3, QStringLiteral("Смеси"), LineKind::Works);
        c.commands.addItem(walls, {QStringLiteral("Штукатурка гипсовая"), QStringLiteral("м2"), m("10")});
        c.commands.addItem(other, {QStringLiteral("Шпаклевка ГИПСОВАЯ"), QStringLiteral("кг"), m("5")});
        c.commands.addItem(other, {QString(), QString(), m("1")});  // a row without a name always passes
        CatalogSearchModel search;
        QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // itemsByName() without a section gives the items of the whole catalog.
        search.setRows(c.model.itemsByName());
        // applyFilter returns true here in every case because the unnamed row always passes.
        QVERIFY(search.applyFilter(text, prefix, true));
        QStringList names;
        for (int row = 0; row < search.rowCount(); ++row)
            names.append(search.rowAt(row).name);
        QCOMPARE(names, shown);
    }

    // itemsByName with a section counts items at any depth below it; the filter refuses a text
    // that nothing matches.
    void searchLimitedToASectionAndRefusal()
    {
        Catalog c;
        const int walls = c.commands.addSection(2, QStringLiteral("Стены"), LineKind::Sections);
        const int plaster = c.commands.addSection(walls, QStringLiteral("Штукатурные"), LineKind::Works);
        c.commands.addItem(plaster, {QStringLiteral("Штукатурка"), QString(), m("10")});
        c.commands.addItem(3, {QStringLiteral("Шурупы"), QString(), m("1")});
        // The one item under walls lies two levels down, under plaster.
        QCOMPARE(c.model.itemsByName(walls).size(), 1);
        QCOMPARE(c.model.itemsByName().size(), 2);
        CatalogSearchModel search;
        search.setRows(c.model.itemsByName());
        // When no row would pass, applyFilter returns false and keeps the rows shown before, so
        // both remain.
        QVERIFY(!search.applyFilter(QStringLiteral("шя"), true, true));  // nothing would pass: refused
        QCOMPARE(search.rowCount(), 2);
        QVERIFY(search.applyFilter(QStringLiteral("шт"), true, true));
        QCOMPARE(search.rowCount(), 1);
        // rowOf gives -1 for an id the filter has hidden.
        QCOMPARE(search.rowOf(c.model.findItem(QStringLiteral("Шурупы"))->id), -1);
    }
};

// Runs every private slot as a test without starting a GUI application.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
