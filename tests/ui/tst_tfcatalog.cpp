/*
 * Drives the catalog window the way a user would and checks the results: browsing, adding through
 * the section and item dialogs, deleting with a question, search mode, dragging rows between
 * sections, choosing an item for a caller, and taking names and prices into the work-line dialog
 * and the estimate editor. Each test builds a fresh Catalog fixture, which seeds a test database
 * and then constructs a TfCatalog on its context. Modal dialogs, message boxes and reports are
 * answered ahead of time, through whenShown, ScriptedMessages or readReportWhenShown, so each test
 * registers the answer before it sends the key or triggers the action that opens the dialog.
 */
#include "catalog/catalogcommands.h"
#include "catalog/catalogmodel.h"
#include "catalog/tfcatalog.h"
#include "catalog/tfeditwork.h"
#include "estimate/estimatecommands.h"
#include "estimate/newestimate.h"
#include "estimate/estimatemodel.h"
#include "estimate/tfeditsmeta.h"
#include "journal/tfmain.h"
#include "settings/appcontext.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "settings/settingkeys.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

// Parses a dot-decimal amount such as "12.5" into Money. The parse result is dereferenced
// directly, so callers pass only literals that parse.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Key clicks reach a widget only while its window is active, so the window is activated and waited
// for first. A failed wait only warns; the key is still sent, and the check that follows reports
// the failure.
void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    target->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(target->window()))
        qWarning("the window did not become active");
    QTest::keyClick(target, key, modifiers);
}

// A catalog of a few sections and items, and its window.
struct Catalog
{
    // Owns the test database: db() seeds and queries rows, context() builds the AppContext, and
    // connect() opens a second connection that acts as another workstation.
    TestDatabase t;
    // Ids returned while seeding. walls and floors are sections under 2 and mixes is under 3;
    // plaster and putty belong to walls, and screed to floors. The fourth item keeps no id, so
    // tests find it as max(Id).
    int walls, plaster, putty, floors, screed, mixes;
    // Declared before window, so it is destroyed after it; the window is built on *context.
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TfCatalog> window;

    Catalog()
    {
        // A throwaway model and command set write the seed rows. reload() reads the existing tree
        // first, which holds the sections 2 and 3 that the new sections go under.
        CatalogModel model;
        CatalogCommands commands(t.db(), model);
        commands.reload();
        walls = commands.addSection(2, QStringLiteral("Стены"), LineKind::Works);
        plaster = commands.addItem(walls, {QStringLiteral("Штукатурка гипсовая"), QStringLiteral("м2"), m("350")});
        putty = commands.addItem(walls, {QStringLiteral("Шпаклевка"), QStringLiteral("м2"), m("180")});
        floors = commands.addSection(2, QStringLiteral("Полы"), LineKind::Works);
        screed = commands.addItem(floors, {QStringLiteral("Стяжка"), QStringLiteral("м2"), m("450")});
        mixes = commands.addSection(3, QStringLiteral("Смеси"), LineKind::Works);
        commands.addItem(mixes, {QStringLiteral("Смесь штукатурная"), QStringLiteral("кг"), m("12.5")});
        // The context and window are created only after seeding, so the window reads a catalog
        // that already holds these rows.
        context = t.context();
        window = std::make_unique<TfCatalog>(*context);
    }
    void show()
    {
        // Browsing mode, as opposed to choose(). The method waits for activation because later key
        // presses need an active window.
        window->showForBrowsing();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the catalog did not become active");
    }
    // Looks up a toolbar action by its object name anywhere under the window.
    QAction *act(const char *name) const { return child<QAction>(window.get(), name); }
    // Reads column 0 of the list model's top-level rows, which is what the list displays at this
    // moment. In search mode that is the flat, filtered result.
    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel *model = window->list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }
};

} // namespace

class TestTfCatalog : public QObject
{
    Q_OBJECT

private slots:
    // "Каталог" brings the one catalog window back also when the user minimized it.
    void minimizedCatalogComesBack()
    {
        Catalog c;
        c.show();
        c.window->showMinimized();
        QVERIFY(c.window->isMinimized());
        // A second showForBrowsing on the same, now minimized, window is expected to restore it
        // instead of only raising it.
        c.window->showForBrowsing();
        QVERIFY(!c.window->isMinimized());
        QVERIFY(c.window->isVisible());
    }

    // The first time, with no place kept, the window opens whole on a small screen.
    void firstShowFitsTheScreen()
    {
        Catalog c;
        c.show();
        // The frame includes the title bar and the available area excludes panels, so containment
        // means the whole window is reachable. On failure the message prints x,y and the size.
        const QRect area = c.window->screen()->availableGeometry();
        QVERIFY2(area.contains(c.window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(c.window->frameGeometry().x()).arg(c.window->frameGeometry().y())
                                .arg(c.window->frameGeometry().width()).arg(c.window->frameGeometry().height())));
    }

    void browsingWindow()
    {
        Catalog c;
        c.show();
        QCOMPARE(c.window->windowTitle(), QStringLiteral("Каталог"));
        QCOMPARE(TfCatalog::current(), c.window.get());
        QCOMPARE(c.window->sectionTree()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Древо разделов"));
        QVERIFY(!c.act("btnSelect")->isVisible());
        // Opens on id 1, the root, where edit and delete stay disabled.
        QCOMPARE(c.window->currentListId(), 1);
        QVERIFY(!c.act("btnEdit")->isEnabled());  // the root
        QVERIFY(!c.act("btnDelete")->isEnabled());
        c.window->setCurrentListId(c.plaster);
        QVERIFY(c.act("btnEdit")->isEnabled() && c.act("btnCopy")->isEnabled());
        // The list is a tree, so a row number means nothing without its parent; the index takes
        // both from the current index and asks for column 2, the price.
        const QModelIndex price = c.window->list()->model()->index(c.window->list()->currentIndex().row(), 2,
                                                                     c.window->list()->currentIndex().parent());
        QCOMPARE(price.data().toString(), QStringLiteral("350.00"));
        QVERIFY(c.act("btnImport")->isEnabled());  // into the item's section of works
    }

    void addingFollowsTheCurrentRow()
    {
        Catalog c;
        c.show();
        // The section dialog is modal and blocks inside press(), so its answer must be registered
        // first. The answer types a name, picks content kind index 1 and confirms with F10.
        whenShown(QStringLiteral("TfEditRasdel"), [](QWidget *dialog) {
            typeText(child<QLineEdit>(dialog, "edName"), QStringLiteral("Кровля"));
            child<QComboBox>(dialog, "cbContent")->setCurrentIndex(1);
            QTest::keyClick(child<QLineEdit>(dialog, "edName"), Qt::Key_F10);
        });
        // Current row 2 is a section of sections, so Insert creates a section under it, and that
        // new section becomes the current section.
        c.window->setCurrentListId(2);
        press(c.window->list(), Qt::Key_Insert);
        const int roof = c.window->currentSectionId();
        QCOMPARE(c.window->model().item(roof)->name, QStringLiteral("Кровля"));
        QCOMPARE(c.window->model().item(roof)->parentD, 2);

        // On a section of works: an item inside it; on an item: a sibling.
        const auto answerItem = [](const QString &name) {
            whenShown(QStringLiteral("TfEditCatalog"), [name](QWidget *dialog) {
                typeText(child<QLineEdit>(dialog, "edName"), name);
                auto *price = child<QLineEdit>(dialog, "edPrice");
                price->setFocus();
                // The price is typed with a comma, and the stored value compared below is 99.5.
                typeText(price, QStringLiteral("99,5"));
                QTest::keyClick(price, Qt::Key_Return);
            });
        };
        c.window->setCurrentListId(roof);
        answerItem(QStringLiteral("Шифер"));
        // Roof is a section of works, so Шифер goes inside it. Шифер then becomes the current row,
        // so the second Insert adds Ондулин beside it with the same parent. The SQL count confirms
        // that both rows reached the database.
        press(c.window->list(), Qt::Key_Insert);
        const int slate = c.window->currentListId();
        QCOMPARE(c.window->model().item(slate)->parentD, roof);
        QCOMPARE(c.window->model().item(slate)->price, std::optional<Money>(m("99.5")));
        answerItem(QStringLiteral("Ондулин"));
        press(c.window->list(), Qt::Key_Insert);
        QCOMPARE(c.window->model().item(c.window->currentListId())->parentD, roof);
        QCOMPARE(c.t.db().scalar(QStringLiteral("select count(*) from Catalog where ParentD = ?"), {roof}).toInt(), 2);
    }

    void deleteAsksAndShowsTheNextRow()
    {
        Catalog c;
        c.show();
        // Captures every message box. With no answers scripted, the first question is answered in
        // a way that lets the delete go ahead, as the checks after it show.
        ScriptedMessages messages;
        c.window->setCurrentListId(c.walls);
        press(c.window->list(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages.lastText(),
                 QStringLiteral("Раздел \"Стены\" будет удален вместе с записями и подразделами. Удалить?"));
        QCOMPARE(messages.shown.last().caption, QStringLiteral("Удаление"));
        // Deleting the section also removed its item.
        QVERIFY(!c.window->model().item(c.walls));
        QVERIFY(!c.window->model().item(c.plaster));
        // Стены was the last section of Работы (after Полы): the section before it is current.
        QCOMPARE(c.window->currentSectionId(), c.floors);

        c.window->setCurrentListId(c.screed);
        // With answer 2 the delete question is declined, and the check after the press confirms
        // that screed is still there.
        messages.answers = {2};
        press(c.window->list(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages.lastText(), QStringLiteral("Удалить \"Стяжка\"?"));
        QVERIFY(c.window->model().item(c.screed));
    }

    // While the user answers the question, the window re-reads (its timer does so): meanwhile the
    // item was changed elsewhere into another one. The delete leaves that one alone.
    void deleteAfterTheWindowReReadAChangedRow()
    {
        Catalog c;
        c.show();
        // The fourth seeded item kept no id, so it is found as the highest Id.
        const int last = c.t.db().scalar(QStringLiteral("select max(Id) from Catalog")).toInt();
        QCOMPARE(c.window->model().item(last)->name, QStringLiteral("Смесь штукатурная"));
        ScriptedMessages messages;
        // Runs as each message box appears. Only on the first one, the delete question, it renames
        // the row through its own connection and model, then calls refresh() the way the window's
        // timer would. The delete therefore meets a row that no longer matches what was asked.
        messages.onShow = [&] {
            if (messages.shown.size() != 1)
                return;
            std::unique_ptr<Database> otherDb = c.t.connect();
            CatalogModel otherModel;
            CatalogCommands other(*otherDb, otherModel);
            other.reload();
            other.editItem(last, {QStringLiteral("Песок"), QStringLiteral("кг"), m("3")});
            c.window->refresh();
        };
        c.window->setCurrentListId(last);
        press(c.window->list(), Qt::Key_Delete, Qt::ControlModifier);
        // Two boxes are expected: the question, then a notice that mentions F5. The row survives
        // as Песок.
        QCOMPARE(messages.shown.size(), 2);
        QCOMPARE(messages.shown.first().text, QStringLiteral("Удалить \"Смесь штукатурная\"?"));
        QVERIFY2(messages.lastText().contains(QStringLiteral("F5")), qPrintable(messages.lastText()));
        QCOMPARE(c.t.db().scalar(QStringLiteral("select Name from Catalog where Id = ?"), {last}).toString(),
                 QStringLiteral("Песок"));
    }

    void searchModeNarrowsWhileTyping()
    {
        Catalog c;
        c.show();
        c.window->setCurrentListId(c.putty);
        // Ctrl+F enters search mode: a flat list of items only, sorted by name, with Insert
        // disabled.
        press(c.window->list(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(c.window->searchMode());
        QVERIFY(child<QWidget>(c.window.get(), "pSearch")->isVisible());
        QCOMPARE(c.window->searchLabel(), QStringLiteral("Поиск по каталогу"));
        QCOMPARE(c.shownNames(), QStringList({QStringLiteral("Смесь штукатурная"), QStringLiteral("Стяжка"),
                                              QStringLiteral("Шпаклевка"), QStringLiteral("Штукатурка гипсовая")}));
        QVERIFY(!c.act("btnInsert")->isEnabled());
        // Typed upper case is kept as lower case. "шт" first matches only at the start of a name:
        // Штукатурка гипсовая, but not Смесь штукатурная.
        typeText(c.window->list(), QStringLiteral("ШТ"));
        QCOMPARE(c.window->searchText(), QStringLiteral("шт"));
        QCOMPARE(c.shownNames(), QStringList({QStringLiteral("Штукатурка гипсовая")}));
        // "штя" would match nothing, so the character is not taken and the text stays "шт".
        typeText(c.window->list(), QStringLiteral("я"));  // nothing would match: refused
        QCOMPARE(c.window->searchText(), QStringLiteral("шт"));
        press(c.window->list(), Qt::Key_Backspace);
        press(c.window->list(), Qt::Key_Backspace);
        // Two backspaces empty the text, and all four items are shown again.
        QCOMPARE(c.shownNames().size(), 4);
        press(c.window->list(), Qt::Key_F4);  // takes effect with the next character
        // After F4, "штук" also matches inside a name, so Смесь штукатурная joins Штукатурка
        // гипсовая.
        typeText(c.window->list(), QStringLiteral("штук"));
        QCOMPARE(c.shownNames(), QStringList({QStringLiteral("Смесь штукатурная"), QStringLiteral("Штукатурка гипсовая")}));

        // Limited to a section and its subsections; the typed text stays in force.
        c.window->setCurrentSectionId(3);
        press(c.window->sectionTree(), Qt::Key_Return);
        QCOMPARE(c.window->searchLabel(), QStringLiteral("Поиск / Материалы"));
        QCOMPARE(c.shownNames(), QStringList({QStringLiteral("Смесь штукатурная")}));

        // Off again: the whole tree, the current row kept.
        const int current = c.window->currentListId();
        press(c.window->list(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!c.window->searchMode());
        QVERIFY(!child<QWidget>(c.window.get(), "pSearch")->isVisible());
        QCOMPARE(c.window->currentListId(), current);
        // Leaving search mode shows the item inside its own section, mixes.
        QCOMPARE(c.window->currentSectionId(), c.mixes);
    }

    // The mouse's way: a drag from the list, entering the section tree over empty space below its
    // rows, then dropped on a section; a drop outside any row does nothing.
    void draggingWithTheMouse()
    {
        Catalog c;
        c.show();
        QTreeView *tree = c.window->sectionTree();
        // Walks root row 0, then its child row 1 (section 2), then that section's row 0. Sections
        // are ordered by name, so Полы sits before Стены.
        const QModelIndex floors = tree->model()->index(0, 0, tree->model()->index(1, 0, tree->model()->index(0, 0)));
        QCOMPARE(floors.data().toString(), QStringLiteral("Полы"));
        QMimeData data;
        // The drag payload is the item id written as decimal text, under the catalog's own mime
        // type.
        data.setData(QStringLiteral("application/x-korvena-catalog-row"), QByteArray::number(c.plaster));
        // A point 5 pixels above the bottom of the viewport, below the last row.
        const QPoint empty(5, tree->viewport()->height() - 5);
        QDragEnterEvent enter(empty, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        // Entering over empty space is accepted so the drag can go on, but moving there is refused
        // and the drop leaves plaster in walls.
        QVERIFY(enter.isAccepted());
        QDragMoveEvent nowhere(empty, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &nowhere);
        QVERIFY(!nowhere.isAccepted());
        QDropEvent outside(empty, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &outside);
        QCOMPARE(c.window->model().item(c.plaster)->parentD, c.walls);
        const QPoint onFloors = tree->visualRect(floors).center();
        // A drop ends the drag, so the next one enters again.
        QDragEnterEvent again(onFloors, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &again);
        QDragMoveEvent over(onFloors, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &over);
        QVERIFY(over.isAccepted());
        QDropEvent drop(onFloors, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        QCOMPARE(c.window->model().item(c.plaster)->parentD, c.floors);
    }

    void commandsFollowTheFocusedViewAndSearchMode()
    {
        Catalog c;
        c.show();
        c.window->setCurrentListId(c.plaster);
        // Tab moves the focus to the section tree, and the btnTab text changes to name the other
        // view.
        press(c.window->list(), Qt::Key_Tab);
        QVERIFY(c.window->sectionTree()->hasFocus());
        QCOMPARE(c.act("btnTab")->text(), QStringLiteral("Перейти в содержание каталога"));
        c.window->setCurrentSectionId(c.walls);
        // In the tree, a section of works can be edited and can take an insert, but it cannot be
        // copied or chosen.
        QVERIFY(c.act("btnEdit")->isEnabled() && c.act("btnInsert")->isEnabled());
        QVERIFY(!c.act("btnCopy")->isEnabled() && !c.act("btnSelect")->isEnabled());
        c.window->setCurrentSectionId(1);
        QVERIFY(!c.act("btnEdit")->isEnabled() && !c.act("btnDelete")->isEnabled());
        press(c.window->sectionTree(), Qt::Key_Tab);
        QCOMPARE(c.act("btnTab")->text(), QStringLiteral("Перейти в Древо разделов"));
        c.window->setSearchMode(true);
        c.window->setCurrentListId(c.screed);
        // In search mode the list offers edit and delete but neither copy nor insert.
        QVERIFY(c.act("btnEdit")->isEnabled() && c.act("btnDelete")->isEnabled());
        QVERIFY(!c.act("btnCopy")->isEnabled() && !c.act("btnInsert")->isEnabled());
        press(c.window->list(), Qt::Key_Tab);
        c.window->setCurrentSectionId(c.walls);
        // In search mode, from the tree, the walls section can be neither edited nor deleted.
        QVERIFY(!c.act("btnEdit")->isEnabled() && !c.act("btnDelete")->isEnabled());
    }

    void refreshWhileSearching()
    {
        Catalog c;
        c.show();
        c.window->setSearchMode(true);
        typeText(c.window->list(), QStringLiteral("ш"));
        c.window->setCurrentListId(c.putty);
        // Another workstation deletes the current row and adds one that matches.
        c.t.db().exec(QStringLiteral("delete from Catalog where Id = ?"), {c.putty});
        c.t.db().exec(QStringLiteral("insert into Catalog (Id, ParentD, Name, EdIzm, Price, Tip) values (90, ?, ?, ?, ?, 4)"),
                      {c.walls, QStringLiteral("Шурупы"), QStringLiteral("шт"), SqlValue::money(Money::fromInt(5))});
        press(c.window->list(), Qt::Key_F5);
        QVERIFY(c.window->searchMode());
        QCOMPARE(c.window->searchText(), QStringLiteral("ш"));
        // F5 keeps the mode and the text "ш", and it re-reads the rows: Шпаклевка is gone and
        // Шурупы appears in name order. The current row, having been deleted, falls to the first
        // row.
        QCOMPARE(c.shownNames(), QStringList({QStringLiteral("Штукатурка гипсовая"), QStringLiteral("Шурупы")}));
        QVERIFY(c.window->currentListId() != 0);  // the first row, the current one being gone
        // The match choice changes with the next character, not at once.
        press(c.window->list(), Qt::Key_F4);
        QCOMPARE(c.shownNames().size(), 2);
        typeText(c.window->list(), QStringLiteral("у"));
        // After F4 the list stays at two rows until the next character. "шу" then leaves only
        // Шурупы.
        QCOMPARE(c.shownNames(), QStringList({QStringLiteral("Шурупы")}));
    }

    void dropsFollowTheKinds()
    {
        Catalog c;
        c.show();
        ScriptedMessages messages;
        // dropRow(row, target, inTree). Each refusal names the target section, and its wording
        // depends on whether the drop landed in the tree or in the list.
        c.window->dropRow(c.plaster, 2, true);  // an item onto a section of sections, in the tree
        QCOMPARE(messages.lastText(), QStringLiteral("Раздел <Работы> может содержать только разделы."));
        c.window->dropRow(c.plaster, 2, false);
        QCOMPARE(messages.lastText(), QStringLiteral("Раздел <Работы> может содержать только подразделы."));
        c.window->dropRow(c.walls, c.floors, true);
        QCOMPARE(messages.lastText(), QStringLiteral("Раздел <Полы> может содержать только значения."));
        QCOMPARE(messages.shown.size(), 3);
        // A valid drop shows no message (the count stays 3) and updates both the database and the
        // model.
        c.window->dropRow(c.plaster, c.floors, true);
        QCOMPARE(messages.shown.size(), 3);
        QCOMPARE(c.t.db().scalar(QStringLiteral("select ParentD from Catalog where Id = ?"), {c.plaster}).toInt(), c.floors);
        QCOMPARE(c.window->model().item(c.plaster)->parentD, c.floors);
        c.window->dropRow(c.walls, 3, false);  // a section onto another section of sections
        QCOMPARE(c.window->model().item(c.walls)->parentD, 3);
        // Moving a section makes that section current, so the view follows it.
        QCOMPARE(c.window->currentSectionId(), c.walls);
    }

    void choosingAnItem()
    {
        Catalog c;
        // choose() runs the window modally and returns after this callback makes a choice. The
        // callback checks that btnSelect is shown, and that it is disabled on a section and
        // enabled on an item.
        whenShown(QStringLiteral("TfCatalog"), [&c](QWidget *window) {
            auto *catalog = static_cast<TfCatalog *>(window);
            QVERIFY(child<QAction>(window, "btnSelect")->isVisible());
            catalog->setCurrentListId(c.walls);
            QVERIFY(!child<QAction>(window, "btnSelect")->isEnabled());  // a section cannot be chosen
            catalog->setCurrentListId(c.screed);
            QVERIFY(child<QAction>(window, "btnSelect")->isEnabled());
            QTest::keyClick(catalog->list(), Qt::Key_Return);
        });
        const std::optional<CatalogRow> chosen = c.window->choose();
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("Стяжка"));
        // After a choice the window reports that a row was selected and hides btnSelect again.
        QVERIFY(c.window->catalogSelected());
        QVERIFY(!c.act("btnSelect")->isVisible());

        whenShown(QStringLiteral("TfCatalog"), [](QWidget *window) { window->close(); });
        // Closing without a choice returns nothing, even when an id to start on was passed, and
        // clears catalogSelected.
        QVERIFY(!c.window->choose(c.screed));
        QVERIFY(!c.window->catalogSelected());
    }

    void lineDialogTakesFromTheCatalog()
    {
        Catalog c;
        Database &db = c.context->db();
        // Opened with the catalog at once: the chosen item's name, unit and price come in.
        whenShown(QStringLiteral("TfCatalog"), [&c](QWidget *window) {
            static_cast<TfCatalog *>(window)->setCurrentListId(c.putty);
            QTest::keyClick(static_cast<TfCatalog *>(window)->list(), Qt::Key_Return);
        });
        whenShown(QStringLiteral("TfEditWork"), [](QWidget *dialog) {
            // QTRY_COMPARE waits, because the values fill in after the catalog closes. The focus
            // then lands on the quantity field.
            QTRY_COMPARE(child<QLineEdit>(dialog, "edName")->text(), QStringLiteral("Шпаклевка"));
            QCOMPARE(child<QLineEdit>(dialog, "edEdIzm")->text(), QStringLiteral("м2"));
            QCOMPARE(dialog->focusWidget(), child<QWidget>(dialog, "edKol"));
            typeText(child<QLineEdit>(dialog, "edKol"), QStringLiteral("3"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_F10);
        });
        qint64 price = 0;
        qint64 kol = 0;
        QString unit;
        QString name;
        // A result of 1 means the dialog was accepted. The price comes back in Money units, here
        // those of 180.
        QCOMPARE(ShowEditWork(nullptr, db, 0, 400, 300, price, kol, unit, name, true), 1);
        QCOMPARE(name, QStringLiteral("Шпаклевка"));
        QCOMPARE(price, m("180").units());

        // "Поиск в каталоге": a name the catalog does not have in that letter case.
        ScriptedMessages messages;
        // The catalog has "Шпаклевка" with a capital letter, so the lookup of "шпаклевка" fails
        // and reports a message of kind 3.
        TfEditWork dialog(db, TfEditWork::Add, Money(), Money(), QString(), QStringLiteral("шпаклевка"));
        dialog.show();
        child<QAction>(&dialog, "btnSearchCatalog")->trigger();
        QCOMPARE(messages.lastText(), QStringLiteral("<шпаклевка> в каталоге не найдено."));
        QCOMPARE(messages.shown.last().kind, 3);

        // The name found: the catalog opens on that row, even from search mode; closing it with
        // "Закрыть" leaves the dialog's values as they were.
        c.window->setSearchMode(true);
        typeText(c.window->list(), QStringLiteral("ст"));
        TfEditWork found(db, TfEditWork::Add, m("7"), Money(), QStringLiteral("шт"), QStringLiteral("Шпаклевка"));
        found.show();
        whenShown(QStringLiteral("TfCatalog"), [&c](QWidget *window) {
            QCOMPARE(static_cast<TfCatalog *>(window)->currentListId(), c.putty);
            QTest::keyClick(static_cast<TfCatalog *>(window)->list(), Qt::Key_Escape);
        });
        child<QAction>(&found, "btnSearchCatalog")->trigger();
        // Escape closes the catalog without a choice, so the unit "шт" and the price 7 remain.
        QCOMPARE(found.edIzm(), QStringLiteral("шт"));
        QCOMPARE(found.price(), m("7"));
    }

    void priceFromTheCatalogInTheEditor()
    {
        Catalog c;
        Database &db = c.context->db();
        const int smeta = c.t.addEstimate(QDate(2009, 3, 5), 1);
        NewEstimate::insertRoot(db, smeta);
        TfEditSmeta::Options options;
        options.smetaId = smeta;
        TfEditSmeta editor(*c.context, options);
        editor.show();
        const int section = editor.commands().addSection(1, QStringLiteral("Стены"), LineKind::Works);
        // Stored as quantity 2 at 400; the catalog price for Стяжка is 450.
        const int known = editor.commands().addWork(section, {QStringLiteral("Стяжка"), QString(), m("2"), m("400")});
        const int unknown = editor.commands().addWork(section, {QStringLiteral("Покраска"), QString(), m("1"), m("10")});
        ScriptedMessages messages;
        editor.setCurrentLineId(unknown);
        // Покраска has no catalog row, so only a notice appears and nothing changes.
        editor.takePriceFromCatalog();
        QCOMPARE(messages.lastText(), QStringLiteral("<Покраска> в каталоге не найдено."));
        editor.setCurrentLineId(known);
        // Answer 2 declines the kind 4 question, so the price stays 400. The next call, with no
        // scripted answer, replaces it.
        messages.answers = {2};
        editor.takePriceFromCatalog();
        QCOMPARE(messages.lastText(),
                 QStringLiteral("Цена в каталоге для <Стяжка> равна 450.00. Текущая цена - 400.00. Заменить?"));
        QCOMPARE(messages.shown.last().kind, 4);
        QCOMPARE(messages.shown.last().caption, QStringLiteral("Взять цену из каталога"));
        QCOMPARE(editor.commands().model().item(known)->price, std::optional<Money>(m("400")));
        editor.takePriceFromCatalog();
        QCOMPARE(editor.commands().model().item(known)->price, std::optional<Money>(m("450")));
        // 2 × 450 + 1 × 10 = 910.
        QCOMPARE(editor.totalText(), QStringLiteral("910.00 р."));
    }

    void journalOpensTheCatalogAndSettingsAreKept()
    {
        Catalog c;
        TfMain journal(*c.context);
        journal.show();
        // The journal's action opens the shared window, c.window, non-modally.
        child<QAction>(&journal, "actCatalog")->trigger();
        QVERIFY(c.window->isVisible());
        QVERIFY(!c.window->isModal());
        child<QCheckBox>(c.window.get(), "chGridLines")->click();
        c.window->list()->setColumnWidth(0, 333);
        // Closing stores the grid-lines choice and the column width in the ini file in the program
        // folder, which the check below reads.
        c.window->close();
        IniFile ini(ProgramFolders::iniFileIn(c.t.programDir()));
        QCOMPARE(ini.read(Settings::CatalogGridLines), false);
        // A new window reads the same settings back: width 333 and grid lines off.
        TfCatalog again(*c.context);
        QCOMPARE(again.list()->columnWidth(0), 333);
        QVERIFY(!child<QCheckBox>(&again, "chGridLines")->isChecked());
    }

    // "Печать" prints the whole catalog; "Печать текущего раздела" the section of the view that has
    // the focus, an item's own section, and started in the section tree the focus goes back there.
    void printouts()
    {
        Catalog c;
        c.show();
        QString text;
        // The report text is captured when the report window appears, so it must be registered
        // before each trigger.
        readReportWhenShown(text);
        c.act("btnPrint")->trigger();
        QVERIFY(text.contains(u"Каталог") && text.contains(u"Смесь штукатурная") && text.contains(u"450.00"));

        c.window->setCurrentListId(c.putty);
        c.window->list()->setFocus();
        readReportWhenShown(text);
        c.act("btnPrintSection")->trigger();
        QVERIFY(text.contains(u"Стены") && text.contains(u"Штукатурка гипсовая"));
        // Printing the section from the list prints putty's own section, walls, and not floors.
        QVERIFY(!text.contains(u"Стяжка"));

        press(c.window->list(), Qt::Key_Tab);  // the focus to the section tree
        QVERIFY(c.window->sectionTree()->hasFocus());
        c.window->setCurrentSectionId(c.floors);
        readReportWhenShown(text);
        c.act("btnPrintSection")->trigger();
        QVERIFY(text.contains(u"Стяжка") && !text.contains(u"Шпаклевка"));
        QCOMPARE(c.window->focusWidget(), c.window->sectionTree());
        // After printing from the tree, the focus returns to the tree and the current list id is
        // expected to equal floors.
        QCOMPARE(c.window->currentListId(), c.floors);
    }
};

// QTEST_MAIN builds the application object and runs the private slots as tests. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestTfCatalog)
#include "tst_tfcatalog.moc"
