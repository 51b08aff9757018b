/*
 * Tests the section dialog (TfEditRasdel) and the line dialog (TfEditWork) on a fresh TestDatabase
 * per slot. Some slots create a dialog, show it and press keys on it directly. Others set up a
 * drive() action and then call ShowEditRasdel or ShowEditWork, and the action works the modal
 * dialog once it appears. Pick lists are "TfSearch" windows; they are driven the same way and must
 * be set up before the key or button that opens them. ScriptedMessages collects every message box,
 * and checkRefusal reads the latest one.
 */
#include "catalog/tfeditrasdel.h"
#include "catalog/tfeditwork.h"
#include "common/moneyedit.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// A stored line of estimate 1, as the pick lists read them.
void addLine(TestDatabase &t, int id, const QString &name, int tip, const QString &edIzm = QString())
{
    // The row goes into estimate 1 under parent 1. An empty unit is stored as a null QVariant, not
    // as an empty string.
    t.db().exec(QStringLiteral("insert into BContent (IdSmeta, Id, ParentD, Name, EdIzm, Tip) values (1, ?, 1, ?, ?, ?)"),
                {id, name, edIzm.isEmpty() ? QVariant() : QVariant(edIzm), tip});
}

// Drives a modal dialog opened by the code under test. A dialog the action leaves open is
// cancelled, so a failed check inside the action fails the test instead of hanging it.
void drive(const QString &objectName, std::function<void(QWidget *)> action)
{
    // The action runs inside whenShown's callback for the window with that object name. Each test
    // therefore calls drive before the code that opens the window.
    whenShown(objectName, [action](QWidget *w) {
        action(w);
        // Only a QDialog that is still visible is rejected. A dialog the action already saved or
        // cancelled keeps its own result.
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// The pick list opens 30 px right of and 20 px below the dialog's centre. It is placed before it
// is shown, when its window frame is not known yet, so its centre may be off by the frame.
void checkBeside(QPoint listCentre, const QWidget *dialog)
{
    // Worked example: a dialog centre of (400, 300) and a list centre of (431, 318) give an offset
    // of (31, 18). That is (1, -2) away from (30, 20), a manhattan length of 3, inside the 6 px
    // allowed for the frame.
    const QPoint offset = listCentre - Placement::centreOf(dialog);
    QVERIFY2((offset - QPoint(30, 20)).manhattanLength() <= 6,
             qPrintable(QStringLiteral("offset %1, %2").arg(offset.x()).arg(offset.y())));
}

// Looks only at the latest message. It must be kind 1 with the given text and the caption
// "Ошибка", positioned at the dialog's centre, and the dialog must still be open afterwards, so a
// refused save never closes it.
void checkRefusal(const ScriptedMessages &messages, const QString &text, const QWidget *dialog)
{
    QVERIFY(!messages.shown.isEmpty());
    const Message &shown = messages.shown.last();
    QCOMPARE(shown.kind, 1);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.caption, QStringLiteral("Ошибка"));
    QCOMPARE(QPoint(shown.x, shown.y), Placement::centreOf(dialog));
    QVERIFY(dialog->isVisible());
}

} // namespace

class TestRasdelWork : public QObject
{
    Q_OBJECT

private slots:
    // ---- section dialog ----

    void sectionAddRefusesEmptyNameThenUnchosenContent()
    {
        TestDatabase t;
        ScriptedMessages messages;
        // Opened in Add mode with tip 3 and an empty name, to show that a passed tip does not
        // preselect the kind.
        TfEditRasdel dialog(t.db(), TfEditRasdel::Add, 3, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавить раздел"));
        auto *name = child<PickLineEdit>(&dialog, "edName");
        auto *content = child<QComboBox>(&dialog, "cbContent");
        QCOMPARE(name->maxLength(), 255);
        QCOMPARE(name->toolTip(), QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
        QVERIFY(content->isEnabled());
        QCOMPARE(content->currentText(), QStringLiteral("<Не выбрано>"));  // the tip passed in is not shown

        // Both are missing: the name is reported first.
        QTest::keyClick(name, Qt::Key_F10);
        // F10 tries to save. Exactly one message proves the checks stop at the first missing
        // field, and focus goes back to that field.
        QCOMPARE(messages.shown.size(), 1);
        checkRefusal(messages, QStringLiteral("Не введено Название."), &dialog);
        QCOMPARE(dialog.focusWidget(), name);

        typeText(name, QStringLiteral("Кровля"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), content);  // Enter moves on while the list can be chosen
        // Enter in the combo while "<Не выбрано>" is still current attempts the save, which gives
        // the second refusal.
        QTest::keyClick(content, Qt::Key_Return);
        QCOMPARE(messages.shown.size(), 2);
        checkRefusal(messages, QStringLiteral("Не определено содержание раздела."), &dialog);
        QCOMPARE(dialog.focusWidget(), content);
    }

    // Each row types a name, picks a combo row, and expects a tip back. Row 1 gives tip 3 and row
    // 2 gives tip 2. A name of three spaces is accepted and returned unchanged, so the name check
    // does not trim spaces.
    void sectionAddGivesTheChosenTip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("tip");
        QTest::newRow("works") << QStringLiteral("Кровля") << 1 << 3;
        QTest::newRow("subsections, name of spaces") << QStringLiteral("   ") << 2 << 2;
    }
    void sectionAddGivesTheChosenTip()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(int, tip);
        TestDatabase t;
        ScriptedMessages messages;
        drive(QStringLiteral("TfEditRasdel"), [typed, row](QWidget *w) {
            auto *name = child<PickLineEdit>(w, "edName");
            // Cleared first, so the typed text replaces whatever name the dialog opened with.
            name->clear();
            typeText(name, typed);
            auto *content = child<QComboBox>(w, "cbContent");
            content->setCurrentIndex(row);
            content->setFocus();
            QTest::keyClick(content, Qt::Key_Return);  // the list does not keep Enter to itself
        });
        int tipOut = 0;
        QString nameOut = QStringLiteral("прежнее");
        // A return of 1 means saved. Both out parameters are then overwritten: "прежнее" becomes
        // the typed name, and tip 0 becomes the row's tip.
        QCOMPARE(ShowEditRasdel(nullptr, t.db(), 0, 1, 0, tipOut, nameOut), 1);
        QCOMPARE(nameOut, typed);
        QCOMPARE(tipOut, tip);
        QVERIFY(messages.shown.isEmpty());
    }

    void sectionEditShowsTheKindAndEnterSaves_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("shown");
        QTest::newRow("works") << 3 << QStringLiteral("Работы, материалы и т.д.");
        QTest::newRow("subsections") << 2 << QStringLiteral("Подразделы");
    }
    void sectionEditShowsTheKindAndEnterSaves()
    {
        QFETCH(int, tip);
        QFETCH(QString, shown);
        TestDatabase t;
        drive(QStringLiteral("TfEditRasdel"), [shown](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Редактирование"));
            auto *content = child<QComboBox>(w, "cbContent");
            // When editing, the kind cannot be changed, but the combo still shows the text for the
            // tip that was passed in.
            QVERIFY(!content->isEnabled());
            QCOMPARE(content->currentText(), shown);
            auto *name = child<PickLineEdit>(w, "edName");
            QCOMPARE(name->text(), QStringLiteral("Стены"));
            name->setFocus();
            // End puts the cursor after "Стены", so the typed text is appended and gives "Стены и
            // пол".
            QTest::keyClick(name, Qt::Key_End);
            typeText(name, QStringLiteral(" и пол"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        // tipOut goes in as the kind to show and comes back unchanged, because the combo is
        // disabled.
        int tipOut = tip;
        QString name = QStringLiteral("Стены");
        QCOMPARE(ShowEditRasdel(nullptr, t.db(), 1, 500, 400, tipOut, name), 1);
        QCOMPARE(name, QStringLiteral("Стены и пол"));
        QCOMPARE(tipOut, tip);
    }

    // Three ways of leaving without saving, each named by the key that leaveDialog understands.
    void sectionCancelKeepsNameAndTip_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void sectionCancelKeepsNameAndTip()
    {
        QFETCH(QString, how);
        TestDatabase t;
        drive(QStringLiteral("TfEditRasdel"), [how](QWidget *w) {
            auto *name = child<PickLineEdit>(w, "edName");
            QCOMPARE(name->text(), QStringLiteral("Старое"));
            typeText(name, QStringLiteral(" новое"));
            // The combo is changed as well as the name, to show that neither change leaks out on
            // cancel.
            child<QComboBox>(w, "cbContent")->setCurrentIndex(2);
            leaveDialog(w, name, how);
        });
        int tip = 3;
        QString name = QStringLiteral("Старое");
        // A return of 2 means cancelled. The name and the tip keep the values they went in with.
        QCOMPARE(ShowEditRasdel(nullptr, t.db(), 0, 1, 0, tip, name), 2);
        QCOMPARE(name, QStringLiteral("Старое"));
        QCOMPARE(tip, 3);
    }

    void sectionPickListFillsTheName()
    {
        TestDatabase t;
        // One stored line named "Отделка", for the section pick list to offer.
        addLine(t, 2, QStringLiteral("Отделка"), 2);
        TfEditRasdel dialog(t.db(), TfEditRasdel::Add, 0, QStringLiteral("Своё"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = child<PickLineEdit>(&dialog, "edName");

        // Cancelling the list leaves the name alone.
        drive(QStringLiteral("TfSearch"), [](QWidget *w) {
            // Esc in the list's grid closes the list without choosing anything.
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Escape);
        });
        // The list button opens the same pick list that Ctrl+Enter opens, so the drive action must
        // already be in place.
        name->listButton()->trigger();
        QCOMPARE(name->text(), QStringLiteral("Своё"));

        // The centre is captured inside the action while the list is still shown, because it is
        // compared with the dialog after the list has closed.
        QPoint listCentre;
        drive(QStringLiteral("TfSearch"), [&listCentre](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Поиск/ Разделы"));
            auto *list = w->findChild<QTableView *>(QStringLiteral("grList"));
            listCentre = Placement::centreOf(w);
            // The text is typed into the grid before Enter takes the current row.
            typeText(list, QStringLiteral("отд"));
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(name->text(), QStringLiteral("Отделка"));
        checkBeside(listCentre, &dialog);
        QVERIFY(dialog.isVisible());  // Ctrl+Enter picks, it does not save
    }

    // ---- line dialog ----

    void workOpensZerosAsEmptyBoxes()
    {
        TestDatabase t;
        // Constructor order is price, quantity, unit, name. Empty Money values open as empty
        // boxes, not as "0", while the total label still reads 0.00.
        TfEditWork dialog(t.db(), TfEditWork::Add, Money(), Money(), QString(), QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавить работу/материал"));
        QCOMPARE(child<MoneyEdit>(&dialog, "edKol")->text(), QString());
        QCOMPARE(child<MoneyEdit>(&dialog, "edPrice")->text(), QString());
        auto *total = child<QLabel>(&dialog, "lblSumma");
        QCOMPARE(total->text(), QStringLiteral("0.00"));
        QVERIFY(total->font().bold());

        auto *name = child<PickLineEdit>(&dialog, "edName");
        // The name accepts up to 255 characters and the unit up to 30.
        QCOMPARE(name->maxLength(), 255);
        QCOMPARE(name->toolTip(), QStringLiteral("Для выбора из каталога нажмите Ctrl+Enter"));
        auto *unit = child<PickLineEdit>(&dialog, "edEdIzm");
        QCOMPARE(unit->maxLength(), 30);
        QCOMPARE(unit->toolTip(), QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
    }

    void workEditShowsValuesAndCancelKeepsThem()
    {
        TestDatabase t;
        drive(QStringLiteral("TfEditWork"), [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Редактирование"));
            QCOMPARE(child<PickLineEdit>(w, "edName")->text(), QStringLiteral("Кирпич"));
            QCOMPARE(child<PickLineEdit>(w, "edEdIzm")->text(), QStringLiteral("шт"));
            auto *kol = child<MoneyEdit>(w, "edKol");
            // Worked example: quantity 11250 is shown as 1.125 and price 124000 as 12.40, so there
            // are 10000 units per one. The total is 1.125 × 12.40 = 13.95.
            QCOMPARE(kol->text(), QStringLiteral("1.125"));
            QCOMPARE(child<MoneyEdit>(w, "edPrice")->text(), QStringLiteral("12.40"));
            QCOMPARE(child<QLabel>(w, "lblSumma")->text(), QStringLiteral("13.95"));
            // The typed 7 is dropped when Esc cancels.
            typeText(kol, QStringLiteral("7"));
            QTest::keyClick(kol, Qt::Key_Escape);
        });
        qint64 price = 124000;
        qint64 kol = 11250;
        QString edizm = QStringLiteral("шт");
        QString name = QStringLiteral("Кирпич");
        // Esc returns 2. The price, quantity, unit and name all keep their values despite the 7
        // typed into the quantity.
        QCOMPARE(ShowEditWork(nullptr, t.db(), 1, 500, 400, price, kol, edizm, name, false), 2);
        QCOMPARE(price, qint64(124000));
        QCOMPARE(kol, qint64(11250));
        QCOMPARE(edizm, QStringLiteral("шт"));
        QCOMPARE(name, QStringLiteral("Кирпич"));
    }

    void workRefusesInOrder()
    {
        TestDatabase t;
        ScriptedMessages messages;
        TfEditWork dialog(t.db(), TfEditWork::Add, Money(), Money(), QString(), QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = child<PickLineEdit>(&dialog, "edName");
        auto *kol = child<MoneyEdit>(&dialog, "edKol");
        auto *price = child<MoneyEdit>(&dialog, "edPrice");
        // Each save attempt must add exactly one message, an error centred on the dialog, and must
        // move focus to the field at fault.
        const auto saveAndExpect = [&](const QString &text, QWidget *focused) {
            const qsizetype before = messages.shown.size();
            QTest::keyClick(&dialog, Qt::Key_F10);
            QCOMPARE(messages.shown.size(), before + 1);
            checkRefusal(messages, text, &dialog);
            QCOMPARE(dialog.focusWidget(), focused);
        };

        // The quantity and price are filled but the name is still reported first, so the checks
        // run in the order name, quantity, price.
        kol->setText(QStringLiteral("2"));
        price->setText(QStringLiteral("5"));
        saveAndExpect(QStringLiteral("Не введено Название."), name);  // the name comes first
        name->setText(QStringLiteral("Штукатурка"));
        kol->clear();
        price->clear();
        saveAndExpect(QStringLiteral("Не введено Количество."), kol);
        // Zero counts as not entered, both for a quantity of "0" and for a price of "0,00", which
        // also shows that a comma is accepted as the decimal point.
        kol->setText(QStringLiteral("0"));
        saveAndExpect(QStringLiteral("Не введено Количество."), kol);
        kol->setText(QStringLiteral("3"));
        saveAndExpect(QStringLiteral("Не введена Стоимость."), price);
        price->setText(QStringLiteral("0,00"));
        saveAndExpect(QStringLiteral("Не введена Стоимость."), price);
        price->setText(QStringLiteral("1"));
        // Clicking actAdd saves once all three fields are valid: the result is 1 and the dialog is
        // hidden.
        QTest::mouseClick(child<QPushButton>(&dialog, "actAdd"), Qt::LeftButton);
        QCOMPARE(dialog.result(), 1);
        QVERIFY(!dialog.isVisible());
    }

    void workEnterMovesOnAndConfirmsInThePrice()
    {
        TestDatabase t;
        // Price 3 and quantity 2 are passed in that order, and kol() and price() confirm the order
        // afterwards.
        TfEditWork dialog(t.db(), TfEditWork::Add, Money::fromInt(3), Money::fromInt(2), QStringLiteral("м"),
                          QStringLiteral("Плинтус"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QList<QWidget *> order{child<QWidget>(&dialog, "edName"), child<QWidget>(&dialog, "edEdIzm"),
                                     child<QWidget>(&dialog, "edKol"), child<QWidget>(&dialog, "edPrice")};
        QCOMPARE(dialog.focusWidget(), order.first());
        // Enter in every field except the last moves focus to the next one and leaves the dialog
        // open.
        for (qsizetype i = 0; i + 1 < order.size(); ++i) {
            QTest::keyClick(order.at(i), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), order.at(i + 1));
        }
        QVERIFY(dialog.isVisible());
        // Enter in the price, the last field, saves instead of moving on.
        QTest::keyClick(order.last(), Qt::Key_Return);
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(dialog.kol(), Money::fromInt(2));
        QCOMPARE(dialog.price(), Money::fromInt(3));
    }

    // Worked examples: 2.5 × 100 = 250.00, returned as 25000 and 1000000 units. -1 × 10 = -10.00,
    // so negative quantities pass. 0,5 × 0.01 = 0.005, shown as 0.01.
    void workTotalFollowsTypingAndOkGivesUnits_data()
    {
        QTest::addColumn<QString>("kolText");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("total");
        QTest::addColumn<qint64>("kolUnits");
        QTest::addColumn<qint64>("priceUnits");
        QTest::newRow("2.5 by 100") << QStringLiteral("2.5") << QStringLiteral("100")
                                    << QStringLiteral("250.00") << qint64(25000) << qint64(1000000);
        QTest::newRow("negative quantity") << QStringLiteral("-1") << QStringLiteral("10")
                                           << QStringLiteral("-10.00") << qint64(-10000) << qint64(100000);
        QTest::newRow("comma, cents") << QStringLiteral("0,5") << QStringLiteral("0.01")
                                      << QStringLiteral("0.01") << qint64(5000) << qint64(100);
    }
    void workTotalFollowsTypingAndOkGivesUnits()
    {
        QFETCH(QString, kolText);
        QFETCH(QString, priceText);
        QFETCH(QString, total);
        QFETCH(qint64, kolUnits);
        QFETCH(qint64, priceUnits);
        TestDatabase t;
        ScriptedMessages messages;
        // The action captures by reference because the fetched data are local to the test.
        drive(QStringLiteral("TfEditWork"), [&](QWidget *w) {
            auto *kol = child<MoneyEdit>(w, "edKol");
            auto *price = child<MoneyEdit>(w, "edPrice");
            auto *summa = child<QLabel>(w, "lblSumma");
            typeText(child<PickLineEdit>(w, "edEdIzm"), QStringLiteral("м2"));
            typeText(kol, kolText);
            QCOMPARE(summa->text(), QStringLiteral("0.00"));  // no price yet
            typeText(price, priceText);
            QCOMPARE(summa->text(), total);
            price->setFocus();
            QTest::keyClick(price, Qt::Key_Return);
        });
        qint64 price = 0;
        qint64 kol = 0;
        QString edizm;
        QString name = QStringLiteral("Окраска");
        // A return of 1 means saved. The quantity and price come back in units of 10000 per one,
        // and the typed unit is returned. The name is returned unchanged because it was not typed
        // in.
        QCOMPARE(ShowEditWork(nullptr, t.db(), 0, 1, 0, price, kol, edizm, name, true), 1);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(kol, kolUnits);
        QCOMPARE(price, priceUnits);
        QCOMPARE(edizm, QStringLiteral("м2"));
        QCOMPARE(name, QStringLiteral("Окраска"));
    }

    void workTotalRecalculatesOnEveryKeystroke()
    {
        TestDatabase t;
        TfEditWork dialog(t.db(), TfEditWork::Add, Money::fromInt(100), Money(), QString(), QStringLiteral("Окраска"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *kol = child<MoneyEdit>(&dialog, "edKol");
        auto *summa = child<QLabel>(&dialog, "lblSumma");
        QCOMPARE(summa->text(), QStringLiteral("0.00"));
        // The total is recomputed on each keystroke: "2" gives 200.00 and "2.5" gives 250.00.
        // Three Backspaces empty the box and the total falls back to 0.00.
        typeText(kol, QStringLiteral("2"));
        QCOMPARE(summa->text(), QStringLiteral("200.00"));
        typeText(kol, QStringLiteral(".5"));
        QCOMPARE(summa->text(), QStringLiteral("250.00"));
        QTest::keyClick(kol, Qt::Key_Backspace);
        QTest::keyClick(kol, Qt::Key_Backspace);
        QTest::keyClick(kol, Qt::Key_Backspace);
        QCOMPARE(summa->text(), QStringLiteral("0.00"));
    }

    void workCatalogSearchShowsOnlyWithAName()
    {
        TestDatabase t;
        TfEditWork dialog(t.db(), TfEditWork::Add, Money(), Money(), QString(), QStringLiteral("Кирпич"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = child<PickLineEdit>(&dialog, "edName");
        // The name field carries two actions: the list button first, then the catalog search.
        QCOMPARE(name->actions().size(), 2);
        QCOMPARE(name->actions().at(0), name->listButton());
        QAction *search = name->actions().at(1);
        QCOMPARE(search->objectName(), QStringLiteral("btnSearchCatalog"));
        QCOMPARE(search->toolTip(), QStringLiteral("Поиск в каталоге"));
        // Both open the price catalog, which the program does not have yet.
        QVERIFY(!name->listButton()->isEnabled());
        QVERIFY(!search->isEnabled());

        // The search action is visible only while the name is non-empty. It shows with "Кирпич",
        // hides after clear, shows again for one letter, and hides after Backspace.
        QVERIFY(search->isVisible());
        name->clear();
        QVERIFY(!search->isVisible());
        typeText(name, QStringLiteral("Б"));
        QVERIFY(search->isVisible());
        QTest::keyClick(name, Qt::Key_Backspace);
        QVERIFY(!search->isVisible());

        // Ctrl+Enter in the name neither moves on nor saves.
        QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), name);

        // This dialog is never shown, so the search being hidden here comes from the construction
        // with an empty name.
        TfEditWork unnamed(t.db(), TfEditWork::Add, Money(), Money(), QString(), QString());
        QVERIFY(!child<PickLineEdit>(&unnamed, "edName")->actions().at(1)->isVisible());
    }

    void workUnitPickListMovesToTheQuantity()
    {
        TestDatabase t;
        // A stored line with the unit "шт", for the unit pick list to offer.
        addLine(t, 2, QStringLiteral("Кирпич"), 4, QStringLiteral("шт"));
        TfEditWork dialog(t.db(), TfEditWork::Add, Money(), Money(), QStringLiteral("м"), QStringLiteral("Кирпич"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *unit = child<PickLineEdit>(&dialog, "edEdIzm");
        unit->setFocus();

        // Esc cancels the list, and the unit keeps its starting value "м".
        drive(QStringLiteral("TfSearch"), [](QWidget *w) {
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Escape);
        });
        unit->listButton()->trigger();
        QCOMPARE(unit->text(), QStringLiteral("м"));

        QPoint listCentre;
        drive(QStringLiteral("TfSearch"), [&listCentre](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Поиск/ Ед.измерения"));
            listCentre = Placement::centreOf(w);
            // Enter with nothing typed picks the current row.
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Return);
        });
        QTest::keyClick(unit, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(unit->text(), QStringLiteral("шт"));
        checkBeside(listCentre, &dialog);
        // Unlike a plain Ctrl+Enter in the name, picking a unit moves focus on to the quantity
        // while the dialog stays open.
        QCOMPARE(dialog.focusWidget(), child<QWidget>(&dialog, "edKol"));
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestRasdelWork)
#include "tst_rasdelwork.moc"
