/*
 * Drives the catalog item dialog and the name dialog with real key presses and checks what reaches
 * the caller. Some tests build a dialog, show it and wait until it is active. Others register a
 * whenShown callback that works the dialog once ShowEditCatalog or ShowEditName opens it. The Show
 * call then returns the result code, 1 for saved and 2 for cancelled, and writes values back
 * through its reference arguments. ScriptedMessages records every message box, so a refusal can be
 * checked for kind, text, caption and position without blocking. TestDatabase gives each test its
 * own database, which some tests seed through SQL.
 */
#include "catalog/tfeditcatalog.h"
#include "catalog/tfeditname.h"
#include "common/moneyedit.h"
#include "common/picklineedit.h"
#include "common/placement.h"
#include "testsupport.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// Asserts that a refusal happened. The newest recorded message must be a kind-1 box titled as an
// error, centred on the dialog. The dialog must still be open, with focus back on the field that
// failed the check.
void checkRefusal(const ScriptedMessages &messages, const QString &text, const QWidget *dialog, const QWidget *field)
{
    QVERIFY(!messages.shown.isEmpty());
    // Only the last message is examined, so callers that expect a single refusal compare the count
    // themselves.
    const Message &shown = messages.shown.last();
    QCOMPARE(shown.kind, 1);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.caption, QStringLiteral("Ошибка"));
    QCOMPARE(QPoint(shown.x, shown.y), Placement::centreOf(dialog));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->focusWidget(), field);
}

// Looks the button up by its object name and checks both its caption and its tooltip in one step.
void checkButton(QWidget *dialog, const char *name, const QString &caption, const QString &hint)
{
    auto *button = child<QPushButton>(dialog, name);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
}

// Writes a Presets row directly with bound parameters. The duplicate check of the name dialog runs
// against these rows.
void addPreset(TestDatabase &t, int id, const QString &name)
{
    t.db().exec(QStringLiteral("insert into Presets (Id, Name) values (?, ?)"), {id, name});
}

} // namespace

class TestCatalogDialogs : public QObject
{
    Q_OBJECT

private slots:
    // ---- catalog item dialog ----

    void itemNewStartsEmptyAndChecksNameThenPrice()
    {
        TestDatabase t;
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfEditCatalog"), [&messages](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Новая запись"));
            auto *name = child<QLineEdit>(w, "edName");
            auto *unit = child<PickLineEdit>(w, "edEdIzm");
            auto *price = child<MoneyEdit>(w, "edPrice");
            QCOMPARE(name->maxLength(), 255);
            QCOMPARE(unit->maxLength(), 30);
            QCOMPARE(unit->toolTip(), QStringLiteral("Для выбора из списка нажмите Ctrl+Enter"));
            checkButton(w, "actAdd", QStringLiteral("Записать"), QStringLiteral("Сохранить изменения"));
            checkButton(w, "actCancel", QStringLiteral("Отмена"), QStringLiteral("Отказаться от изменений"));
            // New mode ignores what the caller passed.
            QCOMPARE(name->text(), QString());
            QCOMPARE(unit->text(), QString());
            QCOMPARE(price->text(), QString());

            // With every field empty, F10 is refused for the name first, so the name is checked
            // before the price.
            QTest::keyClick(w, Qt::Key_F10);
            checkRefusal(messages, QStringLiteral("Не введено Название."), w, name);
            typeText(name, QStringLiteral("Кирпич"));
            QTest::keyClick(w, Qt::Key_F10);
            // Once a name is typed, the next refusal is about the price. A count of 2 shows that
            // each refusal added exactly one message.
            checkRefusal(messages, QStringLiteral("Не введена Стоимость."), w, price);
            QCOMPARE(messages.shown.size(), 2);
            typeText(price, QStringLiteral("0"));
            QTest::keyClick(price, Qt::Key_Return);  // Enter in the price saves
        });
        qint64 price = 55000;
        QString edizm = QStringLiteral("шт");
        QString name = QStringLiteral("Прежнее");
        // The third argument is 0 here and 1 in the edit tests, and the window title changes with
        // it from a new record to editing.
        QCOMPARE(ShowEditCatalog(nullptr, t.db(), 0, 1, 0, price, edizm, name), 1);
        // Saving overwrites all three caller variables: the typed price 0, an empty unit and the
        // typed name replace 55000, the old unit and the old name.
        QCOMPARE(price, qint64(0));
        QCOMPARE(edizm, QString());
        QCOMPARE(name, QStringLiteral("Кирпич"));
    }

    // Prices are whole numbers with four implied decimals and are shown with two. For example,
    // 125000 is 12.5 and shows as "12.50". An untouched value goes back unchanged, so 3333 shows
    // as "0.33" but still returns 3333. Typing "7,125" is read as 7.125 and returns 71250.
    void itemEditShowsValuesAndHandsThemBack_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("result");
        QTest::newRow("12.5 untouched") << qint64(125000) << QStringLiteral("12.50") << QString() << qint64(125000);
        QTest::newRow("zero shown as 0") << qint64(0) << QStringLiteral("0.00") << QString() << qint64(0);
        QTest::newRow("four decimals kept") << qint64(3333) << QStringLiteral("0.33") << QString() << qint64(3333);
        QTest::newRow("retyped with a comma") << qint64(125000) << QStringLiteral("12.50") << QStringLiteral("7,125")
                                              << qint64(71250);
    }
    void itemEditShowsValuesAndHandsThemBack()
    {
        QFETCH(qint64, price);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(qint64, result);
        TestDatabase t;
        ScriptedMessages messages;
        whenShown(QStringLiteral("TfEditCatalog"), [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Редактирование"));
            QCOMPARE(child<QLineEdit>(w, "edName")->text(), QStringLiteral("Кирпич"));
            QCOMPARE(child<PickLineEdit>(w, "edEdIzm")->text(), QStringLiteral("шт"));
            auto *box = child<MoneyEdit>(w, "edPrice");
            QCOMPARE(box->text(), shown);
            // The box is cleared first so the typed text replaces the shown value instead of
            // adding to it.
            if (!typed.isEmpty()) {
                box->clear();
                typeText(box, typed);
            }
            QTest::keyClick(w, Qt::Key_F10);
        });
        qint64 out = price;
        QString edizm = QStringLiteral("шт");
        QString name = QStringLiteral("Кирпич");
        QCOMPARE(ShowEditCatalog(nullptr, t.db(), 1, 500, 400, out, edizm, name), 1);
        // No recorded message means the save went through without any refusal.
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(out, result);
        QCOMPARE(edizm, QStringLiteral("шт"));
        QCOMPARE(name, QStringLiteral("Кирпич"));
    }

    // Each row names one way of leaving without saving, carried out by leaveDialog.
    void itemCancelKeepsTheValues_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void itemCancelKeepsTheValues()
    {
        QFETCH(QString, how);
        TestDatabase t;
        whenShown(QStringLiteral("TfEditCatalog"), [how](QWidget *w) {
            auto *name = child<QLineEdit>(w, "edName");
            typeText(name, QStringLiteral(" новое"));
            typeText(child<MoneyEdit>(w, "edPrice"), QStringLiteral("9"));
            leaveDialog(w, name, how);
        });
        qint64 price = 125000;
        QString edizm = QStringLiteral("шт");
        QString name = QStringLiteral("Кирпич");
        // Result 2 means cancelled. The text typed into the name and price is discarded, and the
        // caller's variables keep their values.
        QCOMPARE(ShowEditCatalog(nullptr, t.db(), 1, 1, 0, price, edizm, name), 2);
        QCOMPARE(price, qint64(125000));
        QCOMPARE(edizm, QStringLiteral("шт"));
        QCOMPARE(name, QStringLiteral("Кирпич"));
    }

    void itemEnterMovesOnAndCtrlEnterPicksAUnit()
    {
        TestDatabase t;
        // Stores a catalog row with a unit, so the unit pick list has a value to offer.
        t.db().exec(
            QStringLiteral("insert into Catalog (Id, ParentD, Name, EdIzm, Price, Tip) values (4, 2, ?, ?, 1, 4)"),
            {QStringLiteral("Кладка"), QStringLiteral("м3")});
        // Built directly in Add mode with empty values, so the test can keep working the dialog
        // after a pick.
        TfEditCatalog dialog(t.db(), TfEditCatalog::Add, Money(), QString(), QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = child<QLineEdit>(&dialog, "edName");
        auto *unit = child<PickLineEdit>(&dialog, "edEdIzm");
        auto *price = child<MoneyEdit>(&dialog, "edPrice");
        QCOMPARE(dialog.focusWidget(), name);
        // Enter in the name box moves focus to the unit box instead of saving.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), unit);

        QPoint listCentre;
        int listKind = 0;
        // listKind stays 0 if the search list never opens and becomes -1 if its title is wrong.
        // Either way the check fails outside the callback.
        whenShown(QStringLiteral("TfSearch"), [&](QWidget *w) {
            listKind = w->windowTitle() == u"Поиск/ Ед.измерения" ? 6 : -1;
            listCentre = Placement::centreOf(w);
            // Enter on the grid picks its current row, which the test expects to be the stored
            // unit.
            QTest::keyClick(w->findChild<QTableView *>(QStringLiteral("grList")), Qt::Key_Return);
        });
        QTest::keyClick(unit, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(listKind, 6);
        QCOMPARE(unit->text(), QStringLiteral("м3"));
        // Placed before it is shown, when its frame is not known yet: within a few pixels.
        QVERIFY((listCentre - Placement::besideCentreOf(&dialog)).manhattanLength() <= 6);
        QVERIFY(dialog.isVisible());  // Ctrl+Enter picks, it does not save

        // Focus is set again explicitly, so the next Enter starts from the unit box whatever the
        // pick did with focus.
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Return);
        // A plain Enter in the unit box moves on to the price, and the dialog stays open.
        QCOMPARE(dialog.focusWidget(), price);
        QVERIFY(dialog.isVisible());
    }

    // ---- name dialog ----

    void nameCaptions_data()
    {
        // The caption depends on both kind and mode. Only kind 1 in new mode gets the template
        // caption. Mode 1 shows the passed text, while mode 0 shows an empty box even though text
        // is passed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("new template") << 1 << 0 << QStringLiteral("Новый шаблон") << QString();
        QTest::newRow("new, other kind") << 0 << 0 << QStringLiteral("Добавление") << QString();
        QTest::newRow("rename template") << 1 << 1 << QStringLiteral("Редактирование") << QStringLiteral("Баня");
        QTest::newRow("rename, other kind") << 2 << 1 << QStringLiteral("Редактирование") << QStringLiteral("Баня");
    }
    void nameCaptions()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        TestDatabase t;
        // Built without being shown, so the caption, text and buttons are already set by the
        // constructor.
        TfEditName dialog(t.db(), kind, TfEditName::Mode(mode), QStringLiteral("Баня"));
        QCOMPARE(dialog.objectName(), QStringLiteral("TfEditName"));
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(child<QLineEdit>(&dialog, "edText")->text(), shown);
        checkButton(&dialog, "actAdd", QStringLiteral("Записать"), QStringLiteral("Сохранить изменения"));
        checkButton(&dialog, "actCancel", QStringLiteral("Отмена"), QStringLiteral("Отказаться от ввода"));
    }

    // An empty refusal column means the save must be accepted with no message.
    void nameChecks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");  // empty: accepted

        const QString taken = QStringLiteral("Ремонт кухни");
        const QString quoted = QStringLiteral("Дом \"Лес\"");
        const auto exists = [](const QString &name) {
            return QStringLiteral("Значение <%1> уже существует. Введите другое.").arg(name);
        };
        QTest::newRow("empty") << 1 << 0 << QString() << QString() << QStringLiteral("Не введено Название.");
        QTest::newRow("emptied in rename") << 1 << 1 << taken << QString() << QStringLiteral("Не введено Название.");
        QTest::newRow("new name taken") << 1 << 0 << QString() << taken << exists(taken);
        QTest::newRow("taken name with quotes") << 1 << 0 << QString() << quoted << exists(quoted);
        // A single quote in a free name is accepted, so quotes in the text do not break the
        // duplicate lookup.
        QTest::newRow("quote, name free") << 1 << 0 << QString() << QStringLiteral("Дом \"Лес") << QString();
        // Only the letter case differs from a stored name, and the name is accepted, so the
        // comparison is case-sensitive.
        QTest::newRow("letter case differs") << 1 << 0 << QString() << QStringLiteral("ремонт кухни") << QString();
        QTest::newRow("free name") << 1 << 0 << QString() << QStringLiteral("Баня") << QString();
        // Keeping the dialog's own initial name in rename mode is accepted even though that name
        // is stored.
        QTest::newRow("rename unchanged") << 1 << 1 << taken << taken << QString();
        QTest::newRow("rename to a taken name") << 1 << 1 << QStringLiteral("Баня") << quoted << exists(quoted);
        // With kind 0 a stored name is accepted, because only kind 1 is checked against Presets.
        QTest::newRow("other kind, no check") << 0 << 0 << QString() << taken << QString();
    }
    void nameChecks()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestDatabase t;
        // The two stored names cover a plain duplicate and one with quotes.
        addPreset(t, 1, QStringLiteral("Ремонт кухни"));
        addPreset(t, 2, QStringLiteral("Дом \"Лес\""));
        ScriptedMessages messages;
        TfEditName dialog(t.db(), kind, TfEditName::Mode(mode), initial);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *box = child<QLineEdit>(&dialog, "edText");
        // The box is retyped only when its text differs, so the unchanged-rename row keeps the
        // exact initial text.
        if (box->text() != typed) {
            box->clear();
            typeText(box, typed);
        }
        QTest::keyClick(&dialog, Qt::Key_F10);
        if (refusal.isEmpty()) {
            QVERIFY(messages.shown.isEmpty());
            // Acceptance closes the dialog with result 1.
            QCOMPARE(dialog.result(), 1);
            QVERIFY(!dialog.isVisible());
        } else {
            // Exactly one message, so F10 triggers a single refusal and not a repeat.
            QCOMPARE(messages.shown.size(), 1);
            checkRefusal(messages, refusal, &dialog, box);
        }
    }

    void nameHandsBackTheTextWhateverTheResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << QStringLiteral("enter") << 1;
        QTest::newRow("Esc") << QStringLiteral("esc") << 2;
        QTest::newRow("button") << QStringLiteral("button") << 2;
        QTest::newRow("close box") << QStringLiteral("close") << 2;
    }
    void nameHandsBackTheTextWhateverTheResult()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        TestDatabase t;
        whenShown(QStringLiteral("TfEditName"), [how](QWidget *w) {
            auto *box = child<QLineEdit>(w, "edText");
            QCOMPARE(box->text(), QStringLiteral("Баня"));
            // Without moving the cursor to the end, typing would replace the selected name.
            QTest::keyClick(box, Qt::Key_End);  // the name opens selected
            typeText(box, QStringLiteral(" с печью"));
            leaveDialog(w, box, how);
        });
        QString text = QStringLiteral("Баня");
        // Unlike the catalog dialog, the edited text is handed back for every way of leaving. Only
        // the result code differs: 1 for Enter and 2 otherwise.
        QCOMPARE(ShowEditName(nullptr, t.db(), 1, 1, 500, 400, text), result);
        QCOMPARE(text, QStringLiteral("Баня с печью"));
    }
};

// Runs every private slot as a test, and feeds each slot ending in _data as rows to the slot of
// the same name.
QTEST_MAIN(TestCatalogDialogs)
#include "tst_catalogdialogs.moc"
