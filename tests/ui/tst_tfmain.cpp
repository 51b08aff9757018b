/*
 * Drives the journal window TfMain through Qt Test against a scratch database. The tests check its
 * list, commands, dialogs, printouts, filter, refresh timer and stored layout. Each slot builds a
 * fixture, usually Journal4, takes an application context from it and constructs a TfMain on that
 * context. Dialogs, menus and message boxes are answered by handlers registered before the action
 * is triggered, so the checks after the trigger see what those answers left behind. Results are
 * read both from the window's model and straight from the database tables, and process-wide hooks
 * a test sets are cleared before it ends.
 */
#include "estimate/newestimate.h"
#include "journal/archivecommands.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "journal/journalmodel.h"
#include "journal/filterheader.h"
#include "journal/tfmain.h"
#include "common/help.h"
#include "common/placement.h"
#include "settings/appcontext.h"
#include "settings/inifile.h"
#include "settings/programfolders.h"
#include "settings/settingkeys.h"
#include "storage/values.h"
#include "testsupport.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Finds an action by object name among the window's children. A missing name stops the whole run
// with qFatal instead of returning null, so a renamed action fails with its name rather than
// crashing in the caller.
QAction *act(TfMain &w, const char *name)
{
    QAction *action = w.findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action %s", name);
    return action;
}

// A journal of four estimates: two on 05.03.2009 and two on 10.03.2009.
struct Journal4
{
    TestDatabase t;
    // Keys of the four estimates in list order: row 0 is a, row 1 is b, row 2 is c and row 3 is d.
    // The row checks in listColumnsAndFormats and the delete cases depend on this order.
    int a, b, c, d;
    Journal4()
    {
        a = t.addEstimate(QDate(2009, 3, 5), 1, QStringLiteral("Иванов"));
        b = t.addEstimate(QDate(2009, 3, 5), 2, QStringLiteral("Сидоров"));
        c = t.addEstimate(QDate(2009, 3, 10), 1, QStringLiteral("Иванов"));
        d = t.addEstimate(QDate(2009, 3, 10), 2, QStringLiteral("Петров"));
        // A discount of 10 on b, so its root total of 1000 shows as 900.00 in the list, the footer
        // and the printout.
        t.db().exec(QStringLiteral("update BSmeta set Skidka = ? where Id = ?"), {SqlValue::money(Money::fromInt(10)), b});
        // Only a, b and c get a root total, which gives three BContent roots; d has none and its
        // sum shows 0.00.
        t.setRootTotal(a, QStringLiteral("100"));
        t.setRootTotal(b, QStringLiteral("1000"));
        t.setRootTotal(c, QStringLiteral("50.5"));
        // Only a has a payment (30) and only c has an expense (12.25), and both belong to the
        // customer Иванов that later filters keep.
        t.addPayment(a, QDate(2009, 3, 6), QStringLiteral("30"));
        t.addExpense(c, QDate(2009, 3, 11), QStringLiteral("12.25"));
    }
};

} // namespace

class TestTfMain : public QObject
{
    Q_OBJECT

private slots:
    void listColumnsAndFormats()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Корвена 2009"));
        QCOMPARE(w.minimumSize(), QSize(640, 340));
        QTableView *list = w.list();
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(w.currentId(), j.d);  // the last row is current at start
        QVERIFY(list->isColumnHidden(JournalModel::ColId));
        QVERIFY(list->isColumnHidden(JournalModel::ColSkidka));
        QCOMPARE(list->columnWidth(JournalModel::ColNn), 45);
        QCOMPARE(list->columnWidth(JournalModel::ColSumSmeta), 90);
        // Reads the display text of a cell, as the list shows it, through the view's own model.
        const auto cell = [list](int row, int column) { return list->model()->index(row, column).data().toString(); };
        // The date is shown as day, month and two-digit year.
        QCOMPARE(cell(1, JournalModel::ColDate), QStringLiteral("05.03.09"));
        // Row 1 is b: 1000 less its discount of 10 gives 900.00.
        QCOMPARE(cell(1, JournalModel::ColSumSmeta), QStringLiteral("900.00"));
        QCOMPARE(cell(0, JournalModel::ColOplata), QStringLiteral("30.00"));
        QCOMPARE(cell(2, JournalModel::ColRashod), QStringLiteral("12.25"));
        QCOMPARE(cell(3, JournalModel::ColSumSmeta), QStringLiteral("0.00"));
        QVERIFY(list->editTriggers() == QAbstractItemView::NoEditTriggers);
        QVERIFY(!list->horizontalHeader()->sectionsClickable());
    }

    void deleteChoosesTheNextRow_data()
    {
        // Each row pairs the deleted row with the row, counted before the delete, that must become
        // current. That is the neighbour after it, or the one before it when the last row goes.
        QTest::addColumn<int>("deleteRow");
        QTest::addColumn<int>("currentAfter");  // row index before the delete
        QTest::newRow("middle row: the row after it") << 1 << 2;
        QTest::newRow("first row: the row after it") << 0 << 1;
        QTest::newRow("last row: the row before it") << 3 << 2;
    }
    void deleteChoosesTheNextRow()
    {
        QFETCH(int, deleteRow);
        QFETCH(int, currentAfter);
        Journal4 j;
        const QList<int> ids = {j.a, j.b, j.c, j.d};
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(ids.at(deleteRow));
        // Records every message shown. With no answers scripted the delete question is accepted
        // here, as the shrinking row count shows.
        ScriptedMessages messages;
        act(w, "actDelete")->trigger();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, 2);
        QCOMPARE(messages.shown.first().text, QStringLiteral("Вы действительно хотите удалить смету?"));
        QCOMPARE(messages.shown.first().caption, QStringLiteral("Удаление"));
        // The question is placed at the centre of the journal window.
        QCOMPARE(QPoint(messages.shown.first().x, messages.shown.first().y), Placement::centreOf(&w));
        QCOMPARE(w.list()->model()->rowCount(), 3);
        QCOMPARE(w.currentId(), ids.at(currentAfter));
        QCOMPARE(j.t.db().scalar(QStringLiteral("select count(*) from BSmeta where Id = ?"), {ids.at(deleteRow)}).toInt(), 0);
    }

    void deletingTheOnlyEstimateDisablesTheRowCommands()
    {
        TestDatabase t;
        t.addEstimate(QDate(2009, 3, 5), 1);
        auto context = t.context();
        TfMain w(*context);
        w.show();
        QVERIFY(act(w, "actDelete")->isEnabled());
        QVERIFY(act(w, "actProperties")->isEnabled());
        ScriptedMessages messages;
        // The first question gets the scripted answer 2. The second question, once the answers are
        // used up, goes through as in the test above.
        messages.answers = {2};
        act(w, "actDelete")->trigger();  // "Отмена": nothing happens
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 1);
        act(w, "actDelete")->trigger();
        QCOMPARE(t.count(QStringLiteral("BSmeta")), 0);
        QCOMPARE(w.list()->model()->rowCount(), 0);
        QCOMPARE(w.currentId(), 0);
        // With no row left, every per-estimate command is disabled, while creating and refreshing
        // stay available.
        for (const char *name : {"actDelete", "actProperties", "actOpen", "actCopy", "actExport", "actPrint",
                                 "actPrintSmeta", "actPayments", "actNewPayment", "actExpenses", "actNewExpense"})
            QVERIFY2(!act(w, name)->isEnabled(), name);
        QVERIFY(act(w, "actCreate")->isEnabled());
        QVERIFY(act(w, "actRefresh")->isEnabled());
    }

    void createShowsTheNewEstimateAndCancelChangesNothing()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.a);
        // Escape in the header dialog cancels creation: no BSmeta row is added and a stays
        // current.
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        });
        act(w, "actCreate")->trigger();
        QCOMPARE(j.t.count(QStringLiteral("BSmeta")), 4);
        QCOMPARE(w.currentId(), j.a);

        // This time a customer is typed and F10 confirms the header, and the editor that follows
        // is closed with Escape. The new estimate, the fifth key, becomes current and shows that
        // customer.
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) {
            auto *customer = dialog->findChild<QLineEdit *>(QStringLiteral("edCustomer"));
            customer->setFocus();
            typeText(customer, QStringLiteral("Новиков"));
            QTest::keyClick(customer, Qt::Key_F10);
        });
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        act(w, "actCreate")->trigger();
        QCOMPARE(j.t.count(QStringLiteral("BSmeta")), 5);
        QCOMPARE(w.currentId(), 5);
        const int row = w.list()->currentIndex().row();
        QCOMPARE(w.list()->model()->index(row, JournalModel::ColCustomer).data().toString(), QStringLiteral("Новиков"));
    }

    void createFromPresetNeedsTheHeader()
    {
        Journal4 j;
        // Preset 7 gets two lines: a root with ParentD 0 and one child whose ParentD points at the
        // root's Id 1.
        j.t.db().exec(QStringLiteral("insert into Presets (Id, Name) values (7, ?)"), {QStringLiteral("Ванная")});
        const QString line = QStringLiteral("insert into BPresets (IdSmeta, Id, ParentD, Name, EdIzm, Kol, Price, Tip, "
                                            "Koef, KoefOut, IdOrder) values (7, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QVariant one = SqlValue::money(Money::fromInt(1));
        j.t.db().exec(line, {1, 0, QStringLiteral("Смета"), QVariant(), QVariant(), SqlValue::money(Money::fromInt(1000)),
                             1, one, one, 1});
        j.t.db().exec(line, {2, 1, QStringLiteral("Укладка плитки"), QStringLiteral("м2"), SqlValue::money(Money::fromInt(4)),
                             SqlValue::money(Money::fromInt(250)), 4, one, one, 2});
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.a);
        // Each pass chooses the preset by pressing Return in the chooser's list. The handler is
        // registered anew before every trigger.
        const auto choosePreset = [] {
            whenShown(QStringLiteral("TfPresets"), [](QWidget *chooser) {
                QTest::keyClick(child<QTableView>(chooser, "grList"), Qt::Key_Return);
            });
        };

        // First pass: the header is cancelled after the preset is chosen, so neither BSmeta nor
        // BContent grows.
        choosePreset();
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        });
        act(w, "actCreateFromPreset")->trigger();
        QCOMPARE(j.t.count(QStringLiteral("BSmeta")), 4);
        QCOMPARE(j.t.count(QStringLiteral("BContent")), 3);  // the three roots of the fixture
        QCOMPARE(w.currentId(), j.a);

        // Second pass: the header is confirmed with F10, so the estimate is created from the
        // preset.
        choosePreset();
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_F10);
        });
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        act(w, "actCreateFromPreset")->trigger();
        QCOMPARE(j.t.count(QStringLiteral("BSmeta")), 5);
        QCOMPARE(w.currentId(), 5);
        // The preset's child line is copied under the new estimate.
        QCOMPARE(j.t.db().scalar(QStringLiteral("select Name from BContent where IdSmeta = 5 and ParentD <> 0")).toString(),
                 QStringLiteral("Укладка плитки"));
        const int row = w.list()->currentIndex().row();
        // The sum 1000.00 agrees with the preset root's price of 1000 and with its child, 4 × 250.
        QCOMPARE(w.list()->model()->index(row, JournalModel::ColSumSmeta).data().toString(), QStringLiteral("1000.00"));
    }

    // While the delete question is open, another workstation changes the chosen estimate, and the
    // list is read again: the estimate, no longer the one the user chose, is not deleted.
    void deleteAfterTheListReReadAChangedEstimate()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.d);
        ScriptedMessages messages;
        // Runs when a message appears. On the delete question it changes d's customer through a
        // second connection and refreshes the list while the question is still open.
        messages.onShow = [&] {
            if (messages.shown.size() > 1)  // the refusal
                return;
            std::unique_ptr<Database> other = j.t.connect();
            EstimateHeader changed = *EstimateHeaders::load(*other, j.d);
            changed.customer = QStringLiteral("Кузнецов");
            EstimateHeaders::update(*other, changed);
            act(w, "actRefresh")->trigger();
        };
        act(w, "actDelete")->trigger();
        // Two messages appear, the question and the refusal, and the row keeps the customer
        // written by the other connection.
        QCOMPARE(messages.shown.size(), 2);
        QCOMPARE(messages.lastText(), QStringLiteral("Смета изменена на другом компьютере и не удалена. Обновите "
                                                     "список смет (F5) и повторите удаление."));
        QCOMPARE(EstimateHeaders::load(j.t.db(), j.d)->customer, QStringLiteral("Кузнецов"));
    }

    // Another workstation deleted the estimate and the list has not been re-read: opening it writes
    // nothing under the dead key and asks for a refresh, and the next new estimate, under a key of
    // its own, starts empty.
    void openingAnEstimateDeletedElsewhere()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.d);
        // Deletes d directly in the database; the window's list still shows it.
        Journal::deleteEstimate(j.t.db(), *Journal::row(j.t.db(), j.d));
        ScriptedMessages messages;
        act(w, "actOpen")->trigger();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().text,
                 QStringLiteral("Смета не найдена: возможно, ее удалили на другом компьютере. Обновите список смет (F5)."));
        // Nothing is written under the dead key, and no editor window is left visible.
        QCOMPARE(j.t.db().scalar(QStringLiteral("select count(*) from BContent where IdSmeta = ?"), {j.d}).toInt(), 0);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](QWidget *window) {
            return window->objectName() == u"TfEditSmeta" && window->isVisible();
        }));

        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_F10); });
        whenShown(QStringLiteral("TfEditSmeta"), [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        act(w, "actCreate")->trigger();
        QCOMPARE(w.currentId(), j.d + 1);  // the dead key is never given again
        // The new estimate gets exactly one BContent row, and its sum of 0.00 carries nothing over
        // from d.
        QCOMPARE(j.t.db().scalar(QStringLiteral("select count(*) from BContent where IdSmeta = ?"), {j.d + 1}).toInt(), 1);
        const int row = w.list()->currentIndex().row();
        QCOMPARE(w.list()->model()->index(row, JournalModel::ColSumSmeta).data().toString(), QStringLiteral("0.00"));
    }

    // With or without captions under the buttons, "Закрыть" stays in reach at the smallest size, and
    // "Печать" carries its caption like the others.
    void closeButtonInReachAtTheSmallestSize()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        auto *bar = child<QToolBar>(&w, "barMain");
        auto *captions = child<QCheckBox>(&w, "chShowCaptions");
        // Both caption modes are tried. After resizing to the minimum, qWait(50) lets the layout
        // settle before the close button's visibility is read.
        for (bool on : {false, true}) {
            captions->setChecked(on);
            w.resize(w.minimumSize());
            QTest::qWait(50);
            QVERIFY(bar->widgetForAction(act(w, "actClose"))->isVisible());
            // Only the print button's style is checked, and it follows the captions box.
            QCOMPARE(child<QToolButton>(&w, "btnPrint")->toolButtonStyle(),
                     on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        }
        // The caption mode does not change the minimum width.
        QCOMPARE(w.minimumWidth(), 640);
    }

    // The journal's printouts take the estimates the list shows (its filter applied) and leave the
    // current estimate as it was; "Смета" prints the current estimate without showing the editor.
    void printouts()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.c);
        QString text;
        // Fills text when the report appears. It is called again before every printout so each
        // check reads a fresh report.
        readReportWhenShown(text);
        act(w, "actPrintJournal")->trigger();
        QVERIFY(text.contains(u"Журнал смет") && text.contains(u"За весь период"));
        QVERIFY(text.contains(u"Сидоров") && text.contains(u"Петров"));
        QVERIFY(text.contains(u"900.00"));  // b's 1000 after its 10 % discount, as the list shows it
        QCOMPARE(w.currentId(), j.c);

        // Filters to Иванов, which leaves rows a and c, so the customer report must leave out the
        // other customers.
        w.setColumnCondition(ColumnCondition{JournalModel::ColCustomer, ColumnCondition::Kind::Equals, QStringLiteral("Иванов")});
        w.setCurrentId(j.a);
        readReportWhenShown(text);
        act(w, "actPrintRCustomer")->trigger();
        QVERIFY(text.contains(u"Критерии отбора: "));
        QVERIFY(text.contains(u"Иванов") && !text.contains(u"Сидоров") && !text.contains(u"Петров"));
        QCOMPARE(w.currentId(), j.a);

        readReportWhenShown(text);
        act(w, "actPrintSmeta")->trigger();
        QVERIFY(text.contains(u"Заказчик: Иванов"));
        // Printing a single estimate leaves no editor window visible.
        QVERIFY(!QApplication::topLevelWidgets().contains(nullptr));
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!(window->objectName() == u"TfEditSmeta" && window->isVisible()), "the editor was shown");
    }

    // A help window belongs to the journal and closes with it: nothing keeps the program running.
    void helpWindowEndsWithTheJournal()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        // Help windows find the main window through Placement. The pointer is cleared at the end
        // so it does not outlive w, which is destroyed when the scope ends.
        Placement::setMainWindow(&w);
        w.show();
        Help::showTopic(1);
        // A QPointer becomes null if the help window is deleted on close, so the later check
        // passes whether the window was destroyed or only hidden.
        QPointer<QWidget> help;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"HelpWindow" && window->isVisible())
                help = window;
        }
        QVERIFY(help);
        QCOMPARE(help->parentWidget(), &w);
        w.close();
        QVERIFY(!help || !help->isVisible());
        Placement::setMainWindow(nullptr);
    }

    void propertiesRereadTheRow()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.b);
        // Return in the header dialog saves the changed brigade. The row is read again and still
        // shows b's discounted sum of 900.00.
        whenShown(QStringLiteral("TfEditTitle"), [](QWidget *dialog) {
            auto *brigade = dialog->findChild<QLineEdit *>(QStringLiteral("edBrigade"));
            brigade->setFocus();
            typeText(brigade, QStringLiteral("Кузнецов"));
            QTest::keyClick(brigade, Qt::Key_Return);
        });
        act(w, "actProperties")->trigger();
        QCOMPARE(w.currentId(), j.b);
        const int row = w.list()->currentIndex().row();
        QCOMPARE(w.list()->model()->index(row, JournalModel::ColBrigade).data().toString(), QStringLiteral("Кузнецов"));
        QCOMPARE(w.list()->model()->index(row, JournalModel::ColSumSmeta).data().toString(), QStringLiteral("900.00"));
    }

    void refreshKeepsTheCurrentRow()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        w.setCurrentId(j.c);
        // Another workstation adds an estimate dated earlier and removes one.
        j.t.addEstimate(QDate(2009, 3, 1), 1, QStringLiteral("Ранний"));
        j.t.db().exec(QStringLiteral("delete from BSmeta where Id = ?"), {j.a});
        act(w, "actRefresh")->trigger();
        // Still four rows, since one was added and a was removed.
        QCOMPARE(w.list()->model()->rowCount(), 4);
        QCOMPARE(w.currentId(), j.c);
        // Once c itself is gone, the current row falls back to the first row.
        j.t.db().exec(QStringLiteral("delete from BSmeta where Id = ?"), {j.c});
        w.refreshList();
        QCOMPARE(w.currentId(), w.listModel()->idAt(0));  // gone: the first row
    }

    void refreshTimer_data()
    {
        QTest::addColumn<bool>("refresh");
        // The period is given in seconds, so the interval is period × 1000 ms, for example 30
        // gives 30000. A period of 0 leaves the timer stopped even when refresh is on.
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("active");
        QTest::newRow("off") << false << 30 << false;
        QTest::newRow("every 30 seconds") << true << 30 << true;
        QTest::newRow("0 seconds never fires") << true << 0 << false;
    }
    void refreshTimer()
    {
        QFETCH(bool, refresh);
        QFETCH(int, period);
        QFETCH(bool, active);
        TestDatabase t;
        {
            // The settings are written inside the block, which ends before the window that reads
            // them is built.
            IniFile ini(ProgramFolders::iniFileIn(t.programDir()));
            ini.write(Settings::Refresh, refresh);
            ini.write(Settings::PeriodRefresh, period);
        }
        auto context = t.context();
        TfMain w(*context);
        w.show();
        auto *timer = w.findChild<QTimer *>(QStringLiteral("tmRefresh"));
        QCOMPARE(timer->isActive(), active);
        if (active)
            QCOMPARE(timer->interval(), period * 1000);
    }

    void timerRereadsTheList()
    {
        TestDatabase t;
        {
            IniFile ini(ProgramFolders::iniFileIn(t.programDir()));
            ini.write(Settings::Refresh, true);
            // A one-second period with a 3000 ms wait leaves room for several ticks, and the timer
            // is still active after the list is read again.
            ini.write(Settings::PeriodRefresh, 1);
        }
        auto context = t.context();
        TfMain w(*context);
        w.show();
        QCOMPARE(w.list()->model()->rowCount(), 0);
        t.addEstimate(QDate(2009, 3, 5), 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.list()->model()->rowCount(), 1, 3000);
        QVERIFY(w.findChild<QTimer *>(QStringLiteral("tmRefresh"))->isActive());
    }

    void tasksShowAndHideTheirCommands()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        auto *payments = w.findChild<QCheckBox *>(QStringLiteral("chOplata"));
        auto *expenses = w.findChild<QCheckBox *>(QStringLiteral("chRashod"));
        // Both task boxes start checked.
        QVERIFY(payments->isChecked() && expenses->isChecked());
        QVERIFY(!w.list()->isColumnHidden(JournalModel::ColOplata));
        // Turning expenses off hides its column, commands, printout and menu. The combined
        // payments-and-expenses printout stays visible while payments are still on.
        expenses->click();
        QVERIFY(w.list()->isColumnHidden(JournalModel::ColRashod));
        QVERIFY(!act(w, "actExpenses")->isVisible());
        QVERIFY(!act(w, "actPrintRashod")->isVisible());
        QVERIFY(!w.findChild<QMenu *>(QStringLiteral("mnuExpenses"))->menuAction()->isVisible());
        QVERIFY(act(w, "actPrintOplataRashod")->isVisible());
        // With both tasks off the combined printout is hidden too, and checking payments again
        // brings it back.
        payments->click();
        QVERIFY(w.list()->isColumnHidden(JournalModel::ColOplata));
        QVERIFY(!act(w, "actPayments")->isVisible());
        QVERIFY(!act(w, "actPrintOplata")->isVisible());
        QVERIFY(!act(w, "actPrintOplataRashod")->isVisible());
        payments->click();
        QVERIFY(!w.list()->isColumnHidden(JournalModel::ColOplata));
        QVERIFY(act(w, "actPrintOplataRashod")->isVisible());
    }

    void filterFooterAndItsText()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        // With no filter the footer sums every row: 100 + 900 + 50.5 + 0 = 1050.50. The filter
        // text is then empty.
        QCOMPARE(w.footerText(JournalModel::ColSumSmeta), QStringLiteral("1050.50"));
        QCOMPARE(w.filterText(), QString());
        w.setCurrentId(j.b);
        // Filtering to Иванов drops the current row b. Rows a and c remain, summing 100 + 50.5 =
        // 150.50, and only a's payment of 30 counts.
        w.setColumnCondition({JournalModel::ColCustomer, ColumnCondition::Kind::Equals, QStringLiteral("Иванов")});
        QCOMPARE(w.list()->model()->rowCount(), 2);
        QCOMPARE(w.currentId(), j.a);  // the current row was filtered out: the first row shown
        QCOMPARE(w.footerText(JournalModel::ColSumSmeta), QStringLiteral("150.50"));
        QCOMPARE(w.footerText(JournalModel::ColOplata), QStringLiteral("30.00"));
        QCOMPARE(w.filterText(), QStringLiteral("Заказчик = \"Иванов\""));
        // The filter panel is shown only while a condition is set.
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("pFilter"))->isVisible());
        w.clearColumnFilter(JournalModel::ColCustomer);
        QCOMPARE(w.list()->model()->rowCount(), 4);
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("pFilter"))->isVisible());
    }

    // A value with "&" or a tab is offered in the filter menu as typed, and filters as stored.
    void filterMenuShowsValuesAsTyped()
    {
        Journal4 j;
        // The stored value contains an ampersand, markup and a tab.
        const QString customer = QStringLiteral("Петров & <u>сыновья</u>\tИП");
        j.t.db().exec(QStringLiteral("update BSmeta set Customer = ? where Id = ?"), {customer, j.b});
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        QStringList offered;
        // The menu must offer the value with the & doubled, because a single & in action text
        // marks a mnemonic. The tab must appear as a space, because a tab in menu text starts the
        // shortcut column. Triggering that item filters on the stored value, which leaves only b.
        whenShown(QStringLiteral("mnuFilter"), [&](QWidget *menu) {
            for (QAction *item : menu->actions())
                offered.append(item->text());
            for (QAction *item : menu->actions()) {
                if (item->text() == QStringLiteral("Петров && <u>сыновья</u> ИП"))
                    item->trigger();
            }
            menu->close();
        });
        auto *header = w.findChild<FilterHeader *>();
        // The header's signal is emitted directly, as a click on the customer column's filter
        // button would emit it.
        emit header->filterButtonClicked(JournalModel::ColCustomer, w.mapToGlobal(QPoint(10, 10)));
        QVERIFY2(offered.contains(QStringLiteral("Петров && <u>сыновья</u> ИП")), qPrintable(offered.join(u'|')));
        QCOMPARE(w.list()->model()->rowCount(), 1);
        QCOMPARE(w.currentId(), j.b);
    }

    void settingsWindowAndStoredLayout()
    {
        Journal4 j;
        {
            // The first window lives in this block, so its close writes the settings before the
            // file is read below.
            auto context = j.t.context();
            TfMain w(*context);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QWidget *footer = w.findChild<QWidget *>(QStringLiteral("pItogo"));
            QVERIFY(!footer->isVisible());
            const QSize pages = w.settingsPanel()->size();
            // The settings host must be the panel's size plus 40 pixels of height. The footer box
            // and the backup-on-exit box are toggled, and Escape closes the host, yet the checks
            // after it show both changes kept.
            whenShown(QStringLiteral("TfTempDialog"), [pages](QWidget *host) {
                QCOMPARE(host->windowTitle(), QStringLiteral("Настройка"));
                QCOMPARE(host->size(), pages + QSize(0, 40));
                auto *pages = host->findChild<QTabWidget *>(QStringLiteral("pSettings"));
                QCOMPARE(pages->tabText(0), QStringLiteral("Таблица"));
                QCOMPARE(pages->tabText(1), QStringLiteral("Задачи"));
                QCOMPARE(pages->tabText(2), QStringLiteral("Дополнительно"));
                auto *itogo = host->findChild<QCheckBox *>(QStringLiteral("chItogo"));
                QCOMPARE(itogo->text(), QStringLiteral("Панель \"Итого\""));
                itogo->click();
                host->findChild<QCheckBox *>(QStringLiteral("chSaveDB"))->click();
                QTest::keyClick(itogo, Qt::Key_Escape);
            });
            act(w, "actSettings")->trigger();
            QVERIFY(footer->isVisible());
            // Afterwards the panel is hidden again, back under the main window at its old size.
            QVERIFY(w.settingsPanel()->isHidden());
            QCOMPARE(w.settingsPanel()->size(), pages);
            QCOMPARE(w.settingsPanel()->parentWidget(), &w);
            // A column width and the column order are changed so the second window can be checked
            // for both.
            w.list()->setColumnWidth(JournalModel::ColCustomer, 222);
            w.list()->horizontalHeader()->moveSection(JournalModel::ColBrigade, 1);
            // The backup on exit, now asked for, offers its dialog; it is cancelled.
            int exitDialogs = 0;
            // The backup on exit now asks for a file. This chooser counts the calls and returns an
            // empty name to cancel, and the hook is cleared right after close.
            ArchiveCommands::setFileChooser([&exitDialogs](QWidget *, const ArchiveCommands::FileDialog &) {
                ++exitDialogs;
                return QString();
            });
            w.close();
            ArchiveCommands::setFileChooser({});
            QCOMPARE(exitDialogs, 1);
        }
        IniFile ini(ProgramFolders::iniFileIn(j.t.programDir()));
        // The toggled options and the filtering flag are read back from the file written on close.
        QCOMPARE(ini.read(Settings::MainItogo), true);
        QCOMPARE(ini.read(Settings::MainSaveDB), true);
        QCOMPARE(ini.read(Settings::MainFiltering), true);

        auto context = j.t.context();
        // A second window on the same settings restores the footer, the width and the order, and
        // the Id column stays hidden.
        TfMain again(*context);
        again.show();
        QVERIFY(again.findChild<QWidget *>(QStringLiteral("pItogo"))->isVisible());
        QCOMPARE(again.list()->columnWidth(JournalModel::ColCustomer), 222);
        QCOMPARE(again.list()->horizontalHeader()->visualIndex(JournalModel::ColBrigade), 1);
        QVERIFY(again.list()->isColumnHidden(JournalModel::ColId));
    }

    void everyCommandIsWiredAndKeepsItsKeys()
    {
        Journal4 j;
        auto context = j.t.context();
        TfMain w(*context);
        w.show();
        // With four estimates and a current row, every action the window owns is enabled.
        for (QAction *action : w.findChildren<QAction *>())
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        QCOMPARE(act(w, "actCreate")->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(act(w, "actDelete")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        QCOMPARE(act(w, "actCreate")->toolTip(), QStringLiteral("Создать новую смету"));
    }
};

// Creates the application and runs every private slot. Each _data slot supplies the rows for the
// slot that shares its name.
QTEST_MAIN(TestTfMain)
#include "tst_tfmain.moc"
